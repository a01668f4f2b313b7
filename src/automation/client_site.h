// The host's side of an embedded control: what the control may ask its container.
#pragma once

namespace pelorin::automation {

class ClientSite {
 public:
  virtual ~ClientSite() = default;

  // The ambient user-mode property: true when the host runs its document, false in design mode.
  // Returns whether the host answered; a host that does not know the property leaves userMode alone.
  virtual bool GetAmbientUserMode(bool& userMode) = 0;
};

}  // namespace pelorin::automation
