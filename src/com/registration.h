// Self-registration: the type library held in the module's resources and the control class
// with the values of the control's module descriptor, in the system registry.
#pragma once

#include <windows.h>

namespace pelorin::com {

// SELFREG_E_TYPELIB or SELFREG_E_CLASS for the step that failed; nothing after it is tried.
HRESULT RegisterServer();
HRESULT UnregisterServer();

}  // namespace pelorin::com
