// VARIANTs as they cross the COM boundary, and our Variant inside.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "automation/variant.h"

namespace pelorin::com {

// Reads an argument or a stored value. A reference is read through. Types beyond the few our
// interfaces use (a script's double, a byte) are converted to `declared` the way the system
// converts them; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when they do not convert.
HRESULT FromVariant(const VARIANT& in, automation::VarType declared, LCID locale, automation::Variant& out);

// A result, an event argument or a value to store, into an initialised VARIANT (which is
// cleared first). E_OUTOFMEMORY when a string cannot be allocated.
HRESULT ToVariant(const automation::Variant& in, VARIANT& out);

// Writes a changed by-reference argument back into the caller's variable: the VT_BYREF
// VARIANT that the caller passed, whose type the value is converted to.
HRESULT WriteBack(const automation::Variant& value, const VARIANT& byRef, LCID locale);

}  // namespace pelorin::com
