#include "com/type_library.h"

#include <string>

#include "com/com_ptr.h"
#include "com/module_state.h"

namespace pelorin::com {

HRESULT LoadModuleTypeLib(ITypeLib** library) {
  if (library == nullptr) return E_POINTER;
  *library = nullptr;
  const std::wstring path = ModulePathW();
  if (path.empty()) return E_FAIL;
  return LoadTypeLibEx(path.c_str(), REGKIND_NONE, library);
}

HRESULT LoadModuleTypeInfo(const GUID& guid, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  ComPtr<ITypeLib> library;
  const HRESULT hr = LoadModuleTypeLib(library.Receive());
  return FAILED(hr) ? hr : library->GetTypeInfoOfGuid(guid, info);
}

}  // namespace pelorin::com
