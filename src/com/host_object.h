// A host's COM object as our framework sees it: a Dispatchable whose calls go to the object's
// IDispatch, and, when the object offers the encoder interface, a pelorin::IAudioEncoderX
// whose calls go through that interface's table of operations.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "automation/dispatchable.h"

namespace pelorin::com {

// Null for a null object. Holds one reference to the object for as long as the result lives.
automation::DispatchPtr WrapHostObject(IUnknown* object);

// The COM object behind a wrapped reference (a new reference), else null.
IDispatch* HostObjectDispatch(const automation::DispatchPtr& object);

}  // namespace pelorin::com
