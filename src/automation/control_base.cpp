/*
 * Carries a control through its container's calls: taking a site, sizing, activation and
 * persistence. Loading, saving and resetting all run through one exchange routine, whose mode
 * decides what happens to the extent, and which ends in the derived control's hook. The window is
 * created on activation or on request, and its messages come back through virtual hooks.
 */
#include "automation/control_base.h"

namespace pelorin::automation {

ControlBase::ControlBase(std::uint32_t version, Extent initialExtent)
    : version_(version), initialExtent_(initialExtent), extent_(initialExtent) {}

// The derived part is gone by now, so a window destroyed from here on reaches only the empty hooks
// of this class.
ControlBase::~ControlBase() = default;

void ControlBase::SetClientSite(std::shared_ptr<ClientSite> site) {
  // Stored before the hook runs, so that AmbientUserMode called from OnSetClientSite asks the new
  // site.
  site_ = std::move(site);
  OnSetClientSite();
}

HResult ControlBase::SetExtent(Extent proposed) {
  if (!OnSetExtent(proposed)) return kFail;
  extent_ = proposed;
  return kOk;
}

void ControlBase::ActivateInPlace() {
  if (inPlaceActive_) return;
  // A window made earlier by RecreateControlWindow is taken over as it is.
  if (!window_) CreateControlWindow();
  inPlaceActive_ = true;
}

void ControlBase::DeactivateInPlace() {
  if (!inPlaceActive_) return;
  DestroyControlWindow();
  inPlaceActive_ = false;
}

void ControlBase::InitNew() {
  PropertyExchange px = PropertyExchange::ForReset();
  Exchange(px);
  // Cleared after the exchange, so that a flag set by DoPropExchange does not survive a reset.
  modified_ = false;
}

void ControlBase::Load(const PropertyBag& bag) {
  PropertyExchange px = PropertyExchange::ForLoad(bag);
  Exchange(px);
  modified_ = false;
}

bool ControlBase::Save(PropertyBag& bag, bool clearModified) {
  PropertyExchange px = PropertyExchange::ForSave(bag);
  Exchange(px);
  // After a failed write the flag stays set, so the host can still see that there is something to
  // save.
  if (clearModified && px.AllSaved()) modified_ = false;
  return px.AllSaved();
}

void ControlBase::Exchange(PropertyExchange& px) {
  auto version = static_cast<std::int32_t>(version_);
  // The version is settled before any other entry, so DoPropExchange can depend on it.
  px.Long("_Version", version, static_cast<std::int32_t>(version_));
  px.SetStoredVersion(static_cast<std::uint32_t>(version));

  // A stored extent is a proposal like any other: a control of fixed size keeps its size, and a
  // store edited to a size of nothing does not make the control vanish.
  Extent stored = extent_;
  px.Long("_ExtentX", stored.cx, initialExtent_.cx);
  px.Long("_ExtentY", stored.cy, initialExtent_.cy);
  if (px.Mode() == ExchangeMode::Reset) {
    // A reset restores the size directly, without asking OnSetExtent.
    extent_ = initialExtent_;
  } else if (px.Mode() == ExchangeMode::Load && stored.cx > 0 && stored.cy > 0) {
    SetExtent(stored);
  }

  std::int32_t stockProps = 0;
  px.Long("_StockProps", stockProps, 0);

  DoPropExchange(px);
}

bool ControlBase::AmbientUserMode(bool& userMode) const { return site_ && site_->GetAmbientUserMode(userMode); }

void ControlBase::RecreateControlWindow() {
  if (inPlaceActive_) {
    DeactivateInPlace();
    ActivateInPlace();
    return;
  }
  DestroyControlWindow();
  CreateControlWindow();
}

// Also called when there is no window, which does nothing.
void ControlBase::DestroyControlWindow() { window_.reset(); }

void ControlBase::CreateControlWindow() {
  const PixelSize pixels = PixelsFromExtent(extent_);
  window_ = std::make_unique<platform::MessageWindow>(
      [this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        return WindowProc(message, wParam, lParam);
      },
      [this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        OnDiscardedMessage(message, wParam, lParam);
      },
      platform::WindowSize{pixels.width, pixels.height});
}

bool ControlBase::OnSetExtent(const Extent&) { return true; }

void ControlBase::DoPropExchange(PropertyExchange&) {}

std::intptr_t ControlBase::WindowProc(std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

void ControlBase::OnDiscardedMessage(std::uint32_t, std::uintptr_t, std::intptr_t) {}

}  // namespace pelorin::automation
