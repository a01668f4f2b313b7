// The control object's identity and its automation face: interfaces, dispatch, class
// information and the event connection point.
#include "com/com_control.h"

#include <olectl.h>

#include "com/com_guid.h"
#include "com/connection_points.h"
#include "com/dispatch_bridge.h"
#include "com/type_library.h"
#include "control/pelorin_ids.h"

namespace pelorin::com {

ComControl::ComControl(std::shared_ptr<CPelorinCtrl> control) : control_(std::move(control)) {
  control_->SetAboutPresenter(&aboutBox_);
}

ComControl::~ComControl() {
  InPlaceDeactivate();
  control_->SetAboutPresenter(nullptr);
}

HRESULT ComControl::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == ToGuid(kDiidDPelorin)) {
    *object = static_cast<IDispatch*>(this);
  } else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) {
    *object = static_cast<IProvideClassInfo2*>(this);
  } else if (iid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else if (iid == IID_IPersist || iid == IID_IPersistStreamInit) {
    *object = static_cast<IPersistStreamInit*>(this);
  } else if (iid == IID_IPersistPropertyBag) {
    *object = static_cast<IPersistPropertyBag*>(this);
  } else if (iid == IID_IOleObject) {
    *object = static_cast<IOleObject*>(this);
  } else if (iid == IID_IOleControl) {
    *object = static_cast<IOleControl*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (iid == IID_IViewObject || iid == IID_IViewObject2) {
    *object = static_cast<IViewObject2*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG ComControl::AddRef() { return refs_.Add(); }

ULONG ComControl::Release() {
  const ULONG count = refs_.Drop();
  if (count == 0) delete this;
  return count;
}

HRESULT ComControl::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT ComControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return index != 0 ? DISP_E_BADINDEX : LoadModuleTypeInfo(ToGuid(kDiidDPelorin), info);
}

HRESULT ComControl::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return iid != IID_NULL ? DISP_E_UNKNOWNINTERFACE : GetIDsOfNamesOn(*control_, names, count, ids);
}

HRESULT ComControl::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  // A handler may make the host release its last reference to us (an About box's message loop,
  // an event handler); the object stays until the call is over.
  AddRef();
  const HRESULT hr = InvokeOn(*control_, CPelorinCtrl::DispatchMap().Members(), id, locale, flags, params, result,
                              excepInfo, argError);
  Release();
  return hr;
}

HRESULT ComControl::GetClassInfo(ITypeInfo** info) { return LoadModuleTypeInfo(ToGuid(kClsidPelorin), info); }

HRESULT ComControl::GetGUID(DWORD kind, GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = ToGuid(kDiidDPelorinEvents);
  return S_OK;
}

HRESULT ComControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = MakeConnectionPointEnumerator(MakeEventConnectionPoint(*this));
  return S_OK;
}

HRESULT ComControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  if (iid != ToGuid(kDiidDPelorinEvents)) return CONNECT_E_NOCONNECTION;
  *point = MakeEventConnectionPoint(*this).Copy();
  return S_OK;
}

}  // namespace pelorin::com
