// The base of an embeddable control: its client site and the ambient user mode, its window, its
// extent, in-place activation, property persistence with the modified flag, and its event
// connection. The derived control adds its dispatch table (TableDispatch) and decides, in the
// hooks below, when it wants a window and what it persists.
//
// Everything here runs on the host's thread, the thread that gave the control its site.
#pragma once

#include <cstdint>
#include <memory>

#include "automation/client_site.h"
#include "automation/connection_point.h"
#include "automation/dispatchable.h"
#include "automation/extent.h"
#include "automation/property_bag.h"
#include "automation/property_exchange.h"
#include "platform/message_window.h"

namespace pelorin::automation {

class ControlBase : public Dispatchable {
 public:
  // version: the stamp persisted as "_Version" (MakeVersion). initialExtent: the size of a new
  // or reset control.
  ControlBase(std::uint32_t version, Extent initialExtent);
  ~ControlBase() override;
  ControlBase(const ControlBase&) = delete;
  ControlBase& operator=(const ControlBase&) = delete;

  // The container's calls.

  // Keeps the site (null when the host lets go of the control), then calls OnSetClientSite.
  void SetClientSite(std::shared_ptr<ClientSite> site);
  const std::shared_ptr<ClientSite>& GetClientSite() const { return site_; }

  Extent GetExtent() const { return extent_; }
  // kFail, with the extent unchanged, when OnSetExtent refuses the proposal.
  HResult SetExtent(Extent proposed);

  // Active in place, the control has a window; deactivated, it has none.
  void ActivateInPlace();
  void DeactivateInPlace();
  bool IsInPlaceActive() const { return inPlaceActive_; }
  // The system's handle of the control's window (an HWND on Windows), 0 while it has none: the
  // container's side of the Windows build places the window in the container's own.
  std::uintptr_t WindowHandle() const { return window_ ? window_->NativeHandle() : 0; }

  // Persistence. The entries begin with "_Version", "_ExtentX", "_ExtentY" and "_StockProps"
  // (the framework has no stock properties and always stores 0); the control's own follow, from
  // DoPropExchange. Loading and resetting clear the modified flag; so does saving with clearModified.
  void InitNew();
  void Load(const PropertyBag& bag);
  // False when an entry could not be written.
  bool Save(PropertyBag& bag, bool clearModified);
  bool IsModified() const { return modified_; }

  ConnectionPoint& Events() { return events_; }

 protected:
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  // The host's ambient user mode; false when there is no site or the host did not answer.
  bool AmbientUserMode(bool& userMode) const;

  // Gives the control a new window at once: an in-place active control is deactivated and
  // activated again; otherwise any window it has is destroyed and a new one is created.
  void RecreateControlWindow();
  // A control whose messages carry memory in lParam calls this in its own destructor, so that
  // OnDiscardedMessage still reaches it for messages that were never delivered.
  void DestroyControlWindow();
  // Null while the control has no window.
  platform::MessageWindow* ControlWindow() const { return window_.get(); }

  // Hooks for the derived control.
  virtual void OnSetClientSite() {}
  virtual bool OnSetExtent(const Extent& proposed);
  virtual void DoPropExchange(PropertyExchange& px);
  virtual std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  virtual void OnDiscardedMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  void Exchange(PropertyExchange& px);
  void CreateControlWindow();

  const std::uint32_t version_;
  const Extent initialExtent_;
  Extent extent_;
  std::shared_ptr<ClientSite> site_;
  std::unique_ptr<platform::MessageWindow> window_;
  ConnectionPoint events_;
  bool inPlaceActive_ = false;
  bool modified_ = false;
};

}  // namespace pelorin::automation
