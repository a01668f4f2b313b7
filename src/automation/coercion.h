// Argument and property coercion with the outcomes of automation's VariantChangeType, for the
// types our interfaces use. A host that passes "12" or a 32-bit literal to a 16-bit parameter gets
// the number, and one that passes 40000 gets DISP_E_OVERFLOW, as every other control would give.
#pragma once

#include "automation/hresult.h"
#include "automation/variant.h"

namespace pelorin::automation {

// Converts the value (a reference is read through) to the target type. Fails with
// kDispTypeMismatch when the value has no meaning as that type and kDispOverflow when a number
// does not fit; result is then unchanged.
//
//   from \ to  I2 / I4                 BOOL                    BSTR            object
//   EMPTY      0                       FALSE                   ""              null reference
//   I2, I4     range checked           nonzero is TRUE         decimal text    mismatch
//   BOOL       -1 or 0                 itself                  "-1" or "0"     mismatch
//   BSTR       decimal number, blanks  "True"/"False" in any   itself          mismatch
//              allowed, fraction       case, else a number
//              rounded half to even
//   object     mismatch                mismatch                mismatch        itself
//   NULL, ERROR are a mismatch for every target.
HResult ChangeType(const Variant& value, VarType target, Variant& result);

}  // namespace pelorin::automation
