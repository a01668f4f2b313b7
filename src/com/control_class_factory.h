// The class factory that DllGetClassObject hands out: one new control per request, made by the
// control's module, so that the module counts it as the native build does.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace pelorin::com {

// A new factory with one reference for the caller, or null when the module has none.
IClassFactory* MakeControlClassFactory();

}  // namespace pelorin::com
