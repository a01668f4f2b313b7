/*
 * Loads the control's DLL from the test program's folder and reaches it only through its exported
 * functions, so no COM registration is needed to create a control. A created object is then driven
 * late-bound: CallByName looks up a member's id, arranges the arguments as Invoke wants them and
 * makes the call. The small VARIANT makers at the end build the arguments for it.
 */
#include "com_test_support.h"

#include <algorithm>
#include <vector>

namespace pelorin::testing {
namespace {

// F must match the export's real signature and calling convention, since the casts check nothing.
template <class F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using EntryPoint = HRESULT(STDAPICALLTYPE*)();
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

}  // namespace

// A null module means the running program. The path is kept up to and including its last
// backslash, so C:\t\tests.exe gives C:\t\pelorin.dll.
std::wstring PelorinDllPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"pelorin.dll";
}

// A failed load leaves the handle null, so Handle() should be checked before any export is called.
PelorinModule::PelorinModule() : module_(LoadLibraryW(PelorinDllPath().c_str())) {}

PelorinModule::~PelorinModule() {
  if (module_ != nullptr) FreeLibrary(module_);
}

HRESULT PelorinModule::Register() const { return Export<EntryPoint>(module_, "DllRegisterServer")(); }
HRESULT PelorinModule::Unregister() const { return Export<EntryPoint>(module_, "DllUnregisterServer")(); }
HRESULT PelorinModule::CanUnloadNow() const { return Export<EntryPoint>(module_, "DllCanUnloadNow")(); }

// Asks the module for its class factory first; if that fails, its error is returned and no
// instance is attempted. The caller owns the reference received in object.
HRESULT PelorinModule::Create(REFIID iid, void** object) const {
  CLSID clsid;
  CLSIDFromString(L"{CCB570BC-F252-47B4-B247-7491C95844F9}", &clsid);
  com::ComPtr<IClassFactory> factory;
  const HRESULT hr =
      Export<GetClassObject>(module_, "DllGetClassObject")(clsid, IID_IClassFactory, factory.ReceiveVoid());
  return FAILED(hr) ? hr : factory->CreateInstance(nullptr, iid, object);
}

HRESULT CallByName(IDispatch& object, const wchar_t* name, WORD flags, std::initializer_list<VARIANT> args,
                   VARIANT* result, EXCEPINFO* excepInfo) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // Invoke takes arguments last first, so (a, b) is passed as {b, a}. The copies are shallow:
  // strings and objects still belong to the caller.
  std::vector<VARIANT> reversed(args.begin(), args.end());
  std::reverse(reversed.begin(), reversed.end());
  DISPID put = DISPID_PROPERTYPUT;
  const bool isPut = (flags & DISPATCH_PROPERTYPUT) != 0;
  // A property put must name its new value with DISPID_PROPERTYPUT, so it has one named argument;
  // other calls have none.
  DISPPARAMS params{reversed.data(), isPut ? &put : nullptr, static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
  if (result != nullptr) VariantInit(result);
  UINT argError = 0;
  return object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excepInfo, &argError);
}

VARIANT I2(short value) {
  VARIANT v;
  V_VT(&v) = VT_I2;
  V_I2(&v) = value;
  return v;
}

VARIANT I4(long value) {
  VARIANT v;
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return v;
}

VARIANT Bool(bool value) {
  VARIANT v;
  V_VT(&v) = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a plain conversion of the bool would not do.
  V_BOOL(&v) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Text(const wchar_t* value) {
  VARIANT v;
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(value);
  return v;
}

// The pointer is stored without AddRef, so the caller must keep the object alive while the VARIANT
// is in use.
VARIANT Object(IDispatch* value) {
  VARIANT v;
  V_VT(&v) = VT_DISPATCH;
  V_DISPATCH(&v) = value;
  return v;
}

}  // namespace pelorin::testing
