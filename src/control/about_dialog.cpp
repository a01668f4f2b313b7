#include "control/about_dialog.h"

namespace pelorin {

const AboutContent& PelorinAboutContent() {
  static const AboutContent content{
      "About Pelorin",
      "Pelorin is a component which adds the ability to 'Rip' audio data from CDs in applications written for "
      "Windows 95/98/ME/NT/2000/XP.",
      "&OK"};
  return content;
}

void AboutDialog::DoModal(AboutPresenter* presenter) const {
  if (presenter != nullptr) presenter->ShowModal(PelorinAboutContent());
}

}  // namespace pelorin
