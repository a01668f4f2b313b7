#include "com/variant_bridge.h"

#include "com/bstr.h"
#include "com/host_object.h"

namespace pelorin::com {
namespace {

using automation::VarType;
using automation::Variant;

VARTYPE SystemType(VarType type) { return static_cast<VARTYPE>(type); }

// The value of a VARIANT that holds no reference.
HRESULT FromDirect(const VARIANT& in, VarType declared, LCID locale, Variant& out) {
  switch (V_VT(&in)) {
    case VT_EMPTY:
      out = Variant();
      return S_OK;
    case VT_NULL:
      out = Variant::Null();
      return S_OK;
    case VT_I2:
      out = Variant(static_cast<std::int16_t>(V_I2(&in)));
      return S_OK;
    case VT_I4:
      out = Variant(static_cast<std::int32_t>(V_I4(&in)));
      return S_OK;
    case VT_BOOL:
      out = Variant(V_BOOL(&in) != VARIANT_FALSE);
      return S_OK;
    case VT_BSTR:
      out = Variant(NarrowFromBstr(V_BSTR(&in)));
      return S_OK;
    case VT_ERROR:
      out = Variant::Error(V_ERROR(&in));
      return S_OK;
    case VT_DISPATCH:
      out = Variant(WrapHostObject(V_DISPATCH(&in)));
      return S_OK;
    case VT_UNKNOWN:
      out = Variant(WrapHostObject(V_UNKNOWN(&in)));
      return S_OK;
    default:
      break;
  }
  // Only the declared type can say what a double or a date should become.
  if (declared != VarType::I2 && declared != VarType::I4 && declared != VarType::Bool && declared != VarType::Bstr) {
    return DISP_E_TYPEMISMATCH;
  }
  VARIANT converted;
  VariantInit(&converted);
  const HRESULT hr =
      VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&in), locale, 0, SystemType(declared));
  if (SUCCEEDED(hr)) FromDirect(converted, declared, locale, out);
  VariantClear(&converted);
  return hr;
}

}  // namespace

HRESULT FromVariant(const VARIANT& in, VarType declared, LCID locale, Variant& out) {
  if ((V_VT(&in) & VT_BYREF) == 0) return FromDirect(in, declared, locale, out);
  if (V_VT(&in) == (VT_BYREF | VT_VARIANT)) {
    return V_VARIANTREF(&in) == nullptr ? E_POINTER : FromVariant(*V_VARIANTREF(&in), declared, locale, out);
  }
  // A typed reference reads as the value it points at.
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr = VariantCopyInd(&value, const_cast<VARIANT*>(&in));
  if (SUCCEEDED(hr)) {
    const HRESULT read = FromDirect(value, declared, locale, out);
    VariantClear(&value);
    return read;
  }
  return hr;
}

HRESULT ToVariant(const Variant& in, VARIANT& out) {
  VariantClear(&out);
  const Variant& value = in.Deref();
  switch (value.Type()) {
    case VarType::Empty:
      return S_OK;
    case VarType::Null:
      V_VT(&out) = VT_NULL;
      return S_OK;
    case VarType::I2:
      V_VT(&out) = VT_I2;
      V_I2(&out) = value.AsI2();
      return S_OK;
    case VarType::I4:
      V_VT(&out) = VT_I4;
      V_I4(&out) = static_cast<LONG>(value.AsI4());
      return S_OK;
    case VarType::Bool:
      V_VT(&out) = VT_BOOL;
      V_BOOL(&out) = value.AsBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case VarType::Bstr: {
      BSTR text = BstrFromNarrow(value.AsBstr());
      if (text == nullptr) return E_OUTOFMEMORY;
      V_VT(&out) = VT_BSTR;
      V_BSTR(&out) = text;
      return S_OK;
    }
    case VarType::Error:
      V_VT(&out) = VT_ERROR;
      V_ERROR(&out) = value.AsError();
      return S_OK;
    case VarType::Dispatch:
      // Only a host's own object can travel back out; nothing of ours is an object to COM.
      if (value.AsDispatch() == nullptr) {
        V_VT(&out) = VT_DISPATCH;
        V_DISPATCH(&out) = nullptr;
        return S_OK;
      }
      if (IDispatch* object = HostObjectDispatch(value.AsDispatch())) {
        V_VT(&out) = VT_DISPATCH;
        V_DISPATCH(&out) = object;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT WriteBack(const Variant& value, const VARIANT& byRef, LCID locale) {
  VARIANT fresh;
  VariantInit(&fresh);
  HRESULT hr = ToVariant(value, fresh);
  if (FAILED(hr)) return hr;
  if (V_VT(&byRef) == (VT_BYREF | VT_VARIANT)) {
    VariantClear(V_VARIANTREF(&byRef));
    *V_VARIANTREF(&byRef) = fresh;
    return S_OK;
  }
  const VARTYPE target = static_cast<VARTYPE>(V_VT(&byRef) & ~VT_BYREF);
  hr = VariantChangeTypeEx(&fresh, &fresh, locale, 0, target);
  if (SUCCEEDED(hr)) {
    switch (target) {
      case VT_I2:
        *V_I2REF(&byRef) = V_I2(&fresh);
        break;
      case VT_I4:
        *V_I4REF(&byRef) = V_I4(&fresh);
        break;
      case VT_BOOL:
        *V_BOOLREF(&byRef) = V_BOOL(&fresh);
        break;
      case VT_BSTR:
        SysFreeString(*V_BSTRREF(&byRef));
        *V_BSTRREF(&byRef) = V_BSTR(&fresh);
        V_VT(&fresh) = VT_EMPTY;  // the caller's variable owns the string now
        break;
      default:
        hr = DISP_E_TYPEMISMATCH;
        break;
    }
  }
  VariantClear(&fresh);
  return hr;
}

}  // namespace pelorin::com
