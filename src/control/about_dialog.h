// The About box: its content (an AboutContent, pelorin/control.h), and who shows it. The Windows
// build shows dialog resource 1; a native host that wants it shown offers an AboutPresenter
// through its client site.
#pragma once

#include "pelorin/control.h"

namespace pelorin {

const AboutContent& PelorinAboutContent();

class AboutPresenter {
 public:
  virtual ~AboutPresenter() = default;
  // Shows the content modally; returns when the user has closed it.
  virtual void ShowModal(const AboutContent& content) = 0;
};

class AboutDialog {
 public:
  // A null presenter shows nothing: a host without a screen has nobody to show it to.
  void DoModal(AboutPresenter* presenter) const;
};

}  // namespace pelorin
