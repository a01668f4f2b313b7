// The About box of the Windows build: dialog resource 1, shown modally to the host's active
// window.
#pragma once

#include "control/about_dialog.h"

namespace pelorin::com {

class AboutBox : public AboutPresenter {
 public:
  // The resource carries the caption, text and button of the content.
  void ShowModal(const AboutContent& content) override;
};

}  // namespace pelorin::com
