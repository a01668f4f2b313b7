// IDispatch's two calls answered by one of our Dispatchables: names and arguments converted,
// COM's reversed argument order turned round, and automation errors reported through EXCEPINFO.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <span>

#include "automation/dispatchable.h"
#include "automation/member_info.h"

namespace pelorin::com {

// Only the member's own name is known; a parameter name answers DISPID_UNKNOWN and
// DISP_E_UNKNOWNNAME, as named arguments are not taken.
HRESULT GetIDsOfNamesOn(automation::Dispatchable& target, LPOLESTR* names, UINT count, DISPID* ids);

// members: the target's table, which says what an argument of a type beyond ours should be
// converted to.
HRESULT InvokeOn(automation::Dispatchable& target, std::span<const automation::MemberInfo> members, DISPID id,
                 LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argError);

}  // namespace pelorin::com
