// Drawing: the control shows its icon at the top-left of its bounds and nothing else.
#include "com/com_control.h"
#include "com/module_state.h"
#include "com/resource_ids.h"

namespace pelorin::com {
namespace {

// Used both to load and to draw the icon, so it is not stretched between the two.
constexpr int kIconSize = 32;

}  // namespace

// Just the top-left corner of the bounds matters: a container offering 200 by 100 still gets a 32
// by 32 icon, and the rest is left unpainted.
HRESULT ComControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC draw, LPCRECTL bounds, LPCRECTL,
                         BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (draw == nullptr || bounds == nullptr) return E_INVALIDARG;
  // Loaded without LR_SHARED, so this call owns the icon and must destroy it on the way out.
  const HICON icon = static_cast<HICON>(LoadImageA(ModuleInstance(), MAKEINTRESOURCEA(PELORIN_IDI_CONTROL), IMAGE_ICON,
                                                   kIconSize, kIconSize, LR_DEFAULTCOLOR));
  if (icon == nullptr) return E_FAIL;
  // The icon is drawn in pixels whatever units the container draws in.
  const int mapping = SetMapMode(draw, MM_TEXT);
  const BOOL drawn = DrawIconEx(draw, bounds->left, bounds->top, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  // The device context is the container's, so its mapping mode is put back whether or not the
  // drawing worked.
  SetMapMode(draw, mapping);
  DestroyIcon(icon);
  return drawn ? S_OK : E_FAIL;
}

HRESULT ComControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) {
  if (colours == nullptr) return E_POINTER;
  *colours = nullptr;
  // S_FALSE with a null set tells the container that the control has no palette to offer.
  return S_FALSE;
}

HRESULT ComControl::Freeze(DWORD, LONG, void*, DWORD* freeze) {
  if (freeze != nullptr) *freeze = 0;
  return E_NOTIMPL;
}

HRESULT ComControl::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT ComControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  viewAspects_ = aspects;
  viewFlags_ = flags;
  viewSink_ = ComPtr<IAdviseSink>(sink);
  return S_OK;
}

// Each out pointer may be null when the caller does not want that value. The sink comes with a
// reference for the caller.
HRESULT ComControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) *aspects = viewAspects_;
  if (flags != nullptr) *flags = viewFlags_;
  if (sink != nullptr) *sink = viewSink_.Copy();
  return S_OK;
}

// The index and target device make no difference, so the view answers with the same extent as the
// embedding.
HRESULT ComControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) { return GetExtent(aspect, size); }

}  // namespace pelorin::com
