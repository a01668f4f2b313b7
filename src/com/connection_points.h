// The control's one connection point, for _DPelorinEvents, and the enumerator that lists it.
// The connections themselves live in the control's framework connection point, so every
// connection-point object of the control sees the same sinks and cookies.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include "com/com_ptr.h"

namespace pelorin::com {

class ComControl;

ComPtr<IConnectionPoint> MakeEventConnectionPoint(ComControl& control);
// Takes the point over; the result carries one reference for the caller.
IEnumConnectionPoints* MakeConnectionPointEnumerator(ComPtr<IConnectionPoint> point);

}  // namespace pelorin::com
