// The container's side of embedding: a client site whose ambient properties answer the user
// mode as the case wants, and an in-place site in a window of the container's own.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "com_test_support.h"

namespace pelorin::testing {

// Run and Design answer the ambient user mode with true and false; NoAnswer stands for a container
// that does not know the property, so the control has to fall back on its own default.
enum class UserMode { Run, Design, NoAnswer };

// Implements three COM interfaces in one object, with one reference count for all of them. The
// count is only observed: the object is destroyed by its C++ owner, which must first make the
// control let go of it.
class ContainerSite : public IOleClientSite, public IDispatch, public IOleInPlaceSite {
 public:
  // position: where the container wants the control, in its window's client coordinates.
  ContainerSite(UserMode mode, HWND window, RECT position) : mode_(mode), window_(window), position_(position) {}
  virtual ~ContainerSite() = default;

  // Comparing this before and after a step shows whether the control took or released references
  // to the site.
  ULONG References() const { return refs_.Count(); }
  // Counts the control's notices, so a test can tell a single activation from a repeated one.
  int Activations() const { return activations_; }
  int Deactivations() const { return deactivations_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
  // Unlike the usual Release, reaching zero deletes nothing.
  ULONG STDMETHODCALLTYPE Release() override { return refs_.Drop(); }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IDispatch: the ambient properties.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  // Names are not resolved, so the control must ask for ambient properties by their fixed DISPIDs,
  // as Invoke expects.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override;

  // IOleWindow, IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // Always agrees; whether activation can go further then depends on GetWindow, which fails
  // without a window.
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
  // Accepts the notice but leaves position_ as it was, so GetWindowContext keeps reporting the
  // rectangle from construction.
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

 private:
  UserMode mode_;
  // Borrowed and possibly null; the site never destroys it.
  HWND window_;
  RECT position_;
  TestRefCount refs_;
  int activations_ = 0;
  int deactivations_ = 0;
};

}  // namespace pelorin::testing
