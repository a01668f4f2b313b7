// The container's client site as the control framework asks it: the ambient user mode comes
// from the site's ambient properties (its IDispatch).
#pragma once

#include <windows.h>
#include <ole2.h>

#include "automation/client_site.h"
#include "com/com_ptr.h"

namespace pelorin::com {

class OleClientSite : public automation::ClientSite {
 public:
  explicit OleClientSite(IOleClientSite* site) : site_(site) {}

  // False when the site has no ambient properties or does not answer for this one.
  bool GetAmbientUserMode(bool& userMode) override;

 private:
  ComPtr<IOleClientSite> site_;
};

}  // namespace pelorin::com
