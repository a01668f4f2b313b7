#include "com/registration.h"

#include <olectl.h>

#include <string>

#include "automation/guid.h"
#include "com/com_guid.h"
#include "com/com_ptr.h"
#include "com/module_state.h"
#include "com/registry_key.h"
#include "com/resource_ids.h"
#include "control/pelorin_module.h"

namespace pelorin::com {
namespace {

using automation::ClassDescriptor;
using automation::TypeLibRegistration;

std::string ThreadingModelName(automation::ThreadingModel model) {
  switch (model) {
    case automation::ThreadingModel::Apartment:
      return "Apartment";
    case automation::ThreadingModel::Free:
      return "Free";
    case automation::ThreadingModel::Both:
      return "Both";
  }
  return "Apartment";
}

std::string ModuleString(UINT id) {
  char text[256];
  const int length = LoadStringA(ModuleInstance(), id, text, sizeof text);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The 32-bit and the 64-bit module register the same class side by side, each in the registry
// view of its own bitness, and each its own kind of the same type library.
#if defined(_WIN64)
constexpr SYSKIND kOwnSysKind = SYS_WIN64;
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
#else
constexpr SYSKIND kOwnSysKind = SYS_WIN32;
// Ignored on a 32-bit system, where the one view is the own one.
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;
#endif

// Whether the module of the other bitness has the class registered in its view.
bool ClassRegisteredInOtherView(const std::string& clsid) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\InprocServer32").c_str(), 0, KEY_READ | kOtherView,
                    &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

bool RegisterTypeLibrary() {
  const std::wstring path = ModulePathW();
  ComPtr<ITypeLib> library;
  if (path.empty() || FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Receive()))) return false;
  // The help file lives beside the module.
  std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
  std::wstring file = path;
  return SUCCEEDED(RegisterTypeLib(library.Get(), file.data(), folder.data()));
}

bool RegisterClassKeys(const ClassDescriptor& entry, const TypeLibRegistration& typeLib) {
  const std::string path = ModulePathA();
  // The type name is the module's string resource, so that it reads as the module shows it.
  const std::string typeName = ModuleString(PELORIN_IDS_TYPE_NAME);
  if (path.empty() || typeName.empty()) return false;
  const std::string clsid = automation::ToString(entry.clsid);
  const std::string version = std::to_string(typeLib.version.major) + "." + std::to_string(typeLib.version.minor);

  const RegistryKey key = RegistryKey::Create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid);
  const RegistryKey server = key.Sub("InprocServer32");
  const bool classWritten =
      key.SetString({}, typeName) && server.SetString({}, path) &&
      server.SetString("ThreadingModel", ThreadingModelName(entry.threading)) &&
      key.SetSubDefault("ProgID", entry.progId) && (!entry.insertable || key.Sub("Insertable").Valid()) &&
      // Containers list a class as a control by this key.
      key.Sub("Control").Valid() &&
      key.SetSubDefault("ToolboxBitmap32", path + ", " + std::to_string(PELORIN_IDB_TOOLBOX)) &&
      key.SetSubDefault("MiscStatus", "0") &&
      key.SetSubDefault("MiscStatus\\" + std::to_string(DVASPECT_CONTENT), std::to_string(entry.miscStatus)) &&
      key.SetSubDefault("TypeLib", automation::ToString(typeLib.id)) && key.SetSubDefault("Version", version);
  if (!classWritten) return false;

  const RegistryKey progId = RegistryKey::Create(HKEY_CLASSES_ROOT, entry.progId);
  return progId.SetString({}, typeName) && progId.SetSubDefault("CLSID", clsid) &&
         (!entry.insertable || progId.Sub("Insertable").Valid());
}

}  // namespace

HRESULT RegisterServer() {
  const automation::ModuleDescriptor module = PelorinModuleDescriptor();
  if (!RegisterTypeLibrary()) return SELFREG_E_TYPELIB;
  for (const ClassDescriptor& entry : module.classes) {
    if (!RegisterClassKeys(entry, module.typeLib)) return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT UnregisterServer() {
  const automation::ModuleDescriptor module = PelorinModuleDescriptor();
  const TypeLibRegistration& typeLib = module.typeLib;
  // By the locale the library was registered under: the system files a registration under the
  // library's own locale, and asking for the neutral one finds nothing there.
  const auto locale = static_cast<LCID>(typeLib.locale);
  if (FAILED(UnRegisterTypeLib(ToGuid(typeLib.id), typeLib.version.major, typeLib.version.minor, locale, kOwnSysKind))) {
    return SELFREG_E_TYPELIB;
  }
  for (const ClassDescriptor& entry : module.classes) {
    const std::string clsid = automation::ToString(entry.clsid);
    if (!DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID\\" + clsid)) return SELFREG_E_CLASS;
    // The ProgID is one key for both views: while the other module's class is registered it
    // still answers to it, and the last module to go removes it.
    if (ClassRegisteredInOtherView(clsid)) continue;
    if (!DeleteKeyTree(HKEY_CLASSES_ROOT, entry.progId)) return SELFREG_E_CLASS;
  }
  return S_OK;
}

}  // namespace pelorin::com
