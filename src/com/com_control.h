// The control as COM containers and scripting hosts see it: one object over a CPelorinCtrl that
// answers the dispatch interface from the control's dispatch table, describes itself by the
// embedded type library, offers the event connection point, persists through the control's
// property exchange, and takes part in a container's embedding and drawing.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <memory>

#include "com/about_box.h"
#include "com/com_ptr.h"
#include "com/ref_count.h"
#include "control/pelorin_ctrl.h"

namespace pelorin::com {

// Nine interfaces sit on one object, so IUnknown is inherited along nine paths and IPersist along
// two. One override serves all the copies, but a plain conversion of this class to IUnknown or
// IPersist is ambiguous and has to name one of the bases first. Load, Save and GetExtent are
// overloads told apart by their parameters alone: a stream or a property bag, the embedding's
// extent or the view's.
class ComControl final : public IDispatch,
                   public IProvideClassInfo2,
                   public IConnectionPointContainer,
                   public IPersistStreamInit,
                   public IPersistPropertyBag,
                   public IOleObject,
                   public IOleControl,
                   public IOleInPlaceObject,
                   public IViewObject2 {
 public:
  // The control must not be null: the methods dereference control_ without a check. Ownership is
  // shared, so a caller may keep its own pointer to the same control.
  explicit ComControl(std::shared_ptr<CPelorinCtrl> control);
  ComControl(const ComControl&) = delete;
  ComControl& operator=(const ComControl&) = delete;

  // Advise and Unadvise on a connection-point object end here, in the framework's own list of
  // connections.
  automation::ConnectionPoint& Events() { return control_->Events(); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excepInfo, UINT* argError) override;

  // IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IPersist, IPersistStreamInit, IPersistPropertyBag
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
  // Both answers are success codes, S_OK for modified and S_FALSE for unmodified, so a caller has
  // to compare with S_OK; SUCCEEDED is true either way.
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  // Reads a four-byte length and then that many bytes of text. The control is loaded as the last
  // step, so a short read, a length over 64 KiB or text that does not parse leaves its properties
  // as they were, although the stream has moved on.
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
  // Writes the length before the text, as Load expects. A failed write leaves the control modified
  // whatever clearDirty says.
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
  // Saves into a temporary bag and measures it: 100 bytes of text give 104 with the length. The
  // figure holds for the present property values and may be too small once they change.
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
  HRESULT STDMETHODCALLTYPE InitNew() override;
  // Succeeds even when the container's bag yields nothing; the control then loads from an empty
  // bag.
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* errorLog) override;
  // saveAllProperties is ignored and all entries are written, defaults included. The first failed
  // write ends the save, with the earlier entries already in the container's bag and the control
  // still modified.
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR application, LPCOLESTR document) override;
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG message, IOleClientSite* activeSite, LONG index, HWND parent,
                                   LPCRECT position) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
  HRESULT STDMETHODCALLTYPE Update() override;
  HRESULT STDMETHODCALLTYPE IsUpToDate() override;
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* name) override;
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advises) override;
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* message) override;
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override;
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

  // IOleWindow, IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) override;
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;

  // IViewObject, IViewObject2
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetDevice,
                                 HDC draw, LPCRECTL bounds, LPCRECTL windowBounds, BOOL(STDMETHODCALLTYPE* proceed)(ULONG_PTR),
                                 ULONG_PTR proceedArgument) override;
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                                        HDC targetDevice, LOGPALETTE** colours) override;
  HRESULT STDMETHODCALLTYPE Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) override;
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD freeze) override;
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, LPSIZEL size) override;

 private:
  // Private, so outside code can neither delete the object nor put one on the stack; its life is
  // governed by references.
  ~ComControl();

  // A null activeSite means the site kept by SetClientSite. With show false the window is placed
  // but its visibility is left alone.
  HRESULT ActivateInPlace(IOleClientSite* activeSite, bool show);
  // Saves into a bag of ours, for a container's store to take.
  automation::PropertyBag SavedProperties();
  // Called once a container's store holds everything: only then is the control unmodified.
  void SavedSuccessfully(BOOL clearDirty);

  RefCount refs_;
  // Declared before the control, which refers to it, so that it outlives the control.
  AboutBox aboutBox_;
  // Declared ahead of the sites and sinks below, so those references are released before this
  // share of the control is.
  std::shared_ptr<CPelorinCtrl> control_;
  // A counted reference, null until the container sets a site and again after it sets null.
  ComPtr<IOleClientSite> site_;
  // Set at the end of a successful activation and dropped on deactivation. It is the site that was
  // told of the activation, which may differ from site_ when a verb brought its own.
  ComPtr<IOleInPlaceSite> inPlaceSite_;
  // Made at the first Advise; until then Unadvise and EnumAdvise must cope with null.
  ComPtr<IOleAdviseHolder> adviseHolder_;
  // One sink at a time: a new SetAdvise releases the previous one. The aspects and flags below
  // belong to it and are kept to be handed back by GetAdvise.
  ComPtr<IAdviseSink> viewSink_;
  DWORD viewAspects_ = 0;
  DWORD viewFlags_ = 0;
};

}  // namespace pelorin::com
