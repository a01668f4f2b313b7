// The type library embedded in this module (resource TYPELIB 1), read from the module's own
// file, so that it answers whether or not the module is registered.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace pelorin::com {

HRESULT LoadModuleTypeLib(ITypeLib** library);
// The description of one entry of the library, by its GUID.
HRESULT LoadModuleTypeInfo(const GUID& guid, ITypeInfo** info);

}  // namespace pelorin::com
