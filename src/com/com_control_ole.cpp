// Embedding: the client site with the ambient user mode, the fixed extent, the miscellaneous
// status, and in-place activation, which puts the control's window into the container's.
#include <olectl.h>

#include <memory>

#include "com/com_control.h"
#include "com/com_guid.h"
#include "com/ole_client_site.h"
#include "control/pelorin_ids.h"

namespace pelorin::com {
namespace {

// The result is null while the control has no window, so callers test it before use.
HWND ControlWindowOf(const CPelorinCtrl& control) { return reinterpret_cast<HWND>(control.WindowHandle()); }

}  // namespace

// A null site detaches: the kept reference is released and the control is handed a null site too,
// so neither side holds on to the old one.
HRESULT ComControl::SetClientSite(IOleClientSite* site) {
  site_ = ComPtr<IOleClientSite>(site);
  // The framework keeps the site, then the control reads the ambient user mode from it and
  // makes its window when the document runs.
  control_->SetClientSite(site != nullptr ? std::make_shared<OleClientSite>(site) : nullptr);
  return S_OK;
}

HRESULT ComControl::GetClientSite(IOleClientSite** site) {
  // The caller gets a reference of its own to release. With no site set the answer is null and
  // still S_OK.
  if (site == nullptr) return E_POINTER;
  *site = site_.Copy();
  return S_OK;
}

HRESULT ComControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// The save option is ignored: closing deactivates and stores nothing.
HRESULT ComControl::Close(DWORD) { return InPlaceDeactivate(); }

HRESULT ComControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

// The out pointer is cleared even on failure, as COM asks, so a caller that releases it regardless
// does no harm.
HRESULT ComControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT ComControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT ComControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data != nullptr) *data = nullptr;
  return E_NOTIMPL;
}

HRESULT ComControl::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND, LPCRECT) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      return ActivateInPlace(activeSite, true);
    case OLEIVERB_HIDE:
      // Hiding leaves the control in-place active. A later show verb then takes the short path in
      // ActivateInPlace and merely shows the window again.
      if (const HWND window = ControlWindowOf(*control_)) ShowWindow(window, SW_HIDE);
      return S_OK;
    case OLEIVERB_PROPERTIES:
    case OLEIVERB_DISCARDUNDOSTATE:
      // No property pages: the verb succeeds and shows nothing.
      return S_OK;
    default:
      // The system's own verbs other than the primary are negative, so OLEIVERB_OPEN (-2) is
      // refused here, while a container's verb 3 goes on to activate. OLEOBJ_S_INVALIDVERB is a
      // success code that still tells the caller the verb was unknown.
      if (verb < 0) return E_NOTIMPL;
      // An unknown verb of the container's own does what the primary verb does.
      return SUCCEEDED(ActivateInPlace(activeSite, true)) ? OLEOBJ_S_INVALIDVERB : E_FAIL;
  }
}

// Activation runs in a fixed order: ask the site, announce, learn the parent and position,
// activate the control, move its window in, show it. Once OnInPlaceActivate has succeeded, each
// failure path must call OnInPlaceDeactivate, or the container would believe the control is
// active.
HRESULT ComControl::ActivateInPlace(IOleClientSite* activeSite, bool show) {
  const HWND existing = ControlWindowOf(*control_);
  // An active control is not announced to the site a second time, which keeps its activate and
  // deactivate calls in pairs.
  if (control_->IsInPlaceActive()) {
    if (show && existing != nullptr) ShowWindow(existing, SW_SHOWNA);
    return S_OK;
  }
  IOleClientSite* site = activeSite != nullptr ? activeSite : site_.Get();
  if (site == nullptr) return E_UNEXPECTED;
  ComPtr<IOleInPlaceSite> inPlace;
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, inPlace.ReceiveVoid())) || !inPlace) return E_NOINTERFACE;
  // A site refuses with S_FALSE, which is a success code, so FAILED would miss the refusal.
  if (inPlace->CanInPlaceActivate() != S_OK) return E_FAIL;
  HRESULT hr = inPlace->OnInPlaceActivate();
  if (FAILED(hr)) return hr;

  HWND parent = nullptr;
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position{};
  RECT clip{};
  OLEINPLACEFRAMEINFO frameInfo{};
  // The caller fills in the structure's size before GetWindowContext, which uses it to tell which
  // layout it was given.
  frameInfo.cb = sizeof frameInfo;
  hr = inPlace->GetWindow(&parent);
  if (SUCCEEDED(hr)) {
    hr = inPlace->GetWindowContext(frame.Receive(), document.Receive(), &position, &clip, &frameInfo);
  }
  if (FAILED(hr)) {
    inPlace->OnInPlaceDeactivate();
    return hr;
  }

  control_->ActivateInPlace();
  // Asked for again, since the handle read at the top predates the activation and may be null.
  const HWND window = ControlWindowOf(*control_);
  // SetParent returns the former parent, or null on failure. The undoing goes backwards: first the
  // control, then the site.
  if (window == nullptr || SetParent(window, parent) == nullptr) {
    control_->DeactivateInPlace();
    inPlace->OnInPlaceDeactivate();
    return E_FAIL;
  }
  // MoveWindow wants a width and height, not a right and bottom edge: left 10 and right 110 give a
  // width of 100.
  MoveWindow(window, position.left, position.top, position.right - position.left, position.bottom - position.top,
             FALSE);
  // SW_SHOWNA shows the window without activating it, so the container keeps its active window.
  if (show) ShowWindow(window, SW_SHOWNA);
  // Kept only now that all steps have succeeded, so a failed attempt leaves nothing for
  // InPlaceDeactivate to notify.
  inPlaceSite_ = std::move(inPlace);
  return S_OK;
}

HRESULT ComControl::EnumVerbs(IEnumOLEVERB** verbs) { return OleRegEnumVerbs(ToGuid(kClsidPelorin), verbs); }

HRESULT ComControl::Update() { return S_OK; }

HRESULT ComControl::IsUpToDate() { return S_OK; }

HRESULT ComControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

// OLE_S_USEREG sends the caller to the registry for the type name, so no string is allocated here.
HRESULT ComControl::GetUserType(DWORD, LPOLESTR* name) {
  if (name != nullptr) *name = nullptr;
  return OLE_S_USEREG;
}

HRESULT ComControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // The control keeps its size; the container's request fails.
  return control_->SetExtent({size->cx, size->cy}) == automation::kOk ? S_OK : E_FAIL;
}

HRESULT ComControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  const automation::Extent extent = control_->GetExtent();
  size->cx = extent.cx;
  size->cy = extent.cy;
  return S_OK;
}

HRESULT ComControl::Advise(IAdviseSink* sink, DWORD* connection) {
  if (!adviseHolder_) {
    const HRESULT hr = CreateOleAdviseHolder(adviseHolder_.Receive());
    if (FAILED(hr)) return hr;
  }
  return adviseHolder_->Advise(sink, connection);
}

HRESULT ComControl::Unadvise(DWORD connection) {
  return adviseHolder_ ? adviseHolder_->Unadvise(connection) : OLE_E_NOCONNECTION;
}

// Without a holder there is nothing to list: the call succeeds with a null enumerator, which the
// caller must test for.
HRESULT ComControl::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises == nullptr) return E_POINTER;
  *advises = nullptr;
  return adviseHolder_ ? adviseHolder_->EnumAdvise(advises) : S_OK;
}

HRESULT ComControl::GetMiscStatus(DWORD aspect, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = aspect == DVASPECT_CONTENT ? kMiscStatus : 0;
  return S_OK;
}

HRESULT ComControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

HRESULT ComControl::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) return E_POINTER;
  // No mnemonics.
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

HRESULT ComControl::OnMnemonic(MSG*) { return E_NOTIMPL; }

HRESULT ComControl::OnAmbientPropertyChange(DISPID) { return S_OK; }

HRESULT ComControl::FreezeEvents(BOOL) { return S_OK; }

// An existing window is not reported while the control is inactive; the caller then gets null and
// E_FAIL.
HRESULT ComControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = control_->IsInPlaceActive() ? ControlWindowOf(*control_) : nullptr;
  return *window != nullptr ? S_OK : E_FAIL;
}

HRESULT ComControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// A repeated call, such as Close after a deactivation, finds the control inactive and succeeds
// without telling the site twice. The control is taken down before the site hears of it, and the
// site's reference is released last.
HRESULT ComControl::InPlaceDeactivate() {
  if (!control_->IsInPlaceActive()) return S_OK;
  control_->DeactivateInPlace();
  if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
  inPlaceSite_ = ComPtr<IOleInPlaceSite>();
  return S_OK;
}

HRESULT ComControl::UIDeactivate() { return S_OK; }

// The clip rectangle is ignored. Rectangles given while the control is inactive change nothing and
// still succeed; the next activation asks the site for fresh ones.
HRESULT ComControl::SetObjectRects(LPCRECT position, LPCRECT) {
  if (position == nullptr) return E_POINTER;
  if (const HWND window = ControlWindowOf(*control_); window != nullptr && control_->IsInPlaceActive()) {
    MoveWindow(window, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
  }
  return S_OK;
}

HRESULT ComControl::ReactivateAndUndo() { return INPLACE_E_NOTUNDOABLE; }

}  // namespace pelorin::com
