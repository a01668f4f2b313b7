// The module's entry point and its four exports, by their plain names (pelorin.def).
#include <windows.h>
#include <olectl.h>

#include "com/com_guid.h"
#include "com/control_class_factory.h"
#include "com/module_state.h"
#include "com/registration.h"
#include "control/pelorin_ids.h"
#include "control/pelorin_module.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) pelorin::com::SetModuleInstance(instance);
  return TRUE;
}

STDAPI DllRegisterServer() { return pelorin::com::RegisterServer(); }

STDAPI DllUnregisterServer() { return pelorin::com::UnregisterServer(); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != pelorin::com::ToGuid(pelorin::kClsidPelorin)) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = pelorin::com::MakeControlClassFactory();
  if (factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

STDAPI DllCanUnloadNow() {
  const bool idle =
      pelorin::com::ObjectsAlive() == 0 && pelorin::PelorinModule().CanUnloadNow() == pelorin::automation::kOk;
  return idle ? S_OK : S_FALSE;
}
