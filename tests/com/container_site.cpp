/*
 * Answers a control's questions to its container with fixed replies taken from the mode, window
 * and rectangle given at construction. In-place activation and deactivation are only counted, for
 * the test to compare.
 */
#include "container_site.h"

#include <olectl.h>

namespace pelorin::testing {

// Each interface is a different base with its own pointer, so the casts matter. IUnknown always
// comes from the IOleClientSite base, as COM requires one identity per object.
HRESULT ContainerSite::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (iid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT ContainerSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT ContainerSite::GetContainer(IOleContainer** container) {
  *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT ContainerSite::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

// Only the user mode is answered; every other ambient property, or any at all under NoAnswer, is
// reported as not found.
HRESULT ContainerSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  if (id != DISPID_AMBIENT_USERMODE || mode_ == UserMode::NoAnswer) return DISP_E_MEMBERNOTFOUND;
  V_VT(result) = VT_BOOL;
  V_BOOL(result) = mode_ == UserMode::Run ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ContainerSite::GetWindow(HWND* window) {
  *window = window_;
  // A site made without a window fails here, so it offers the control no parent.
  return window_ != nullptr ? S_OK : E_FAIL;
}

HRESULT ContainerSite::OnInPlaceActivate() {
  ++activations_;
  return S_OK;
}

// Position and clip are the same rectangle, so nothing of the control is clipped; there is no
// frame or document window to offer.
HRESULT ContainerSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO) {
  *frame = nullptr;
  *document = nullptr;
  *position = position_;
  *clip = position_;
  return S_OK;
}

HRESULT ContainerSite::OnInPlaceDeactivate() {
  ++deactivations_;
  return S_OK;
}

}  // namespace pelorin::testing
