/*
 * Carries late-bound calls from COM callers to a framework dispatch target. InvokeOn checks the
 * named arguments, turns each VARIANT into a framework value of its declared type, calls the
 * target, then copies changed by-reference values and the result back. COM passes arguments last
 * first while the framework takes them in declared order, so indexes are mirrored on the way in,
 * on the way out and in error reports. The target itself decides what the member does and whether
 * the call fits it.
 */
#include "com/dispatch_bridge.h"

#include <algorithm>
#include <vector>

#include "com/bstr.h"
#include "com/variant_bridge.h"

namespace pelorin::com {
namespace {

using automation::MemberInfo;
using automation::VarType;
using automation::Variant;

// What each argument is declared as, so that a foreign type can be converted to it; Empty
// where the table does not say (the member is unknown or the count is wrong, which the table's
// own checks then report).
std::vector<VarType> DeclaredTypes(std::span<const MemberInfo> members, DISPID id, bool put, UINT count) {
  std::vector<VarType> types(count, VarType::Empty);
  const auto member = std::ranges::find(members, id, &MemberInfo::id);
  if (member == members.end()) return types;
  if (put) {
    // A property put carries the new value alone, so it converts to the property's own type. With
    // two or more arguments the types stay Empty.
    if (count == 1) types[0] = member->type;
  } else if (member->params.size() == count) {
    for (UINT i = 0; i < count; ++i) types[i] = member->params[i].type;
  }
  return types;
}

// The strings are newly allocated and pass to the caller, who frees them. A caller not interested
// in the details passes null.
void FillExcepInfo(const automation::ExcepInfo& from, EXCEPINFO* to) {
  if (to == nullptr) return;
  *to = EXCEPINFO{};
  to->scode = from.code;
  to->bstrSource = BstrFromNarrow(from.source);
  to->bstrDescription = BstrFromNarrow(from.description);
  to->bstrHelpFile = from.helpFile.empty() ? nullptr : BstrFromNarrow(from.helpFile);
  to->dwHelpContext = from.helpContext;
}

// Automation marks the value of a put with the one named argument DISPID_PROPERTYPUT, so a put
// without exactly that is refused. For other calls a named argument is an error, as names are not
// matched to parameters.
HRESULT CheckNamedArgs(WORD flags, const DISPPARAMS& params) {
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    const bool valueNamed = params.cNamedArgs == 1 && params.rgdispidNamedArgs != nullptr &&
                            params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    return valueNamed ? S_OK : DISP_E_PARAMNOTFOUND;
  }
  return params.cNamedArgs == 0 ? S_OK : DISP_E_NONAMEDARGS;
}

}  // namespace

// The first name is the member and later ones are its parameters. Parameter names are not looked
// up, so asking for two names fails with DISP_E_UNKNOWNNAME even though ids[0] may hold a valid
// member id.
HRESULT GetIDsOfNamesOn(automation::Dispatchable& target, LPOLESTR* names, UINT count, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  automation::DispId id = automation::kDispIdUnknown;
  HRESULT hr = target.GetIDsOfNames(NarrowFromWide(names[0], names[0] ? wcslen(names[0]) : 0), id);
  ids[0] = id;
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT InvokeOn(automation::Dispatchable& target, std::span<const MemberInfo> members, DISPID id, LCID locale,
                 WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argError) {
  if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr)) return E_INVALIDARG;
  if (const HRESULT named = CheckNamedArgs(flags, *params); FAILED(named)) return named;

  const UINT count = params->cArgs;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const std::vector<VarType> declared = DeclaredTypes(members, id, put, count);
  // A by-reference argument is read into a variable of ours that the member may change.
  std::vector<Variant> referenced(count);
  std::vector<Variant> args(count);
  for (UINT i = 0; i < count; ++i) {
    // With three arguments the first declared one is rgvarg[2] and the last is rgvarg[0].
    const VARIANT& source = params->rgvarg[count - 1 - i];
    const HRESULT hr = FromVariant(source, declared[i], locale, referenced[i]);
    if (FAILED(hr)) {
      // The caller's index counts in its own reversed array, not in declared order.
      if (argError != nullptr) *argError = count - 1 - i;
      return hr;
    }
    // The reference points at an element of referenced, so that vector must not be resized before
    // the call is over. It was given its full size at the start.
    args[i] = (V_VT(&source) & VT_BYREF) != 0 ? Variant::Ref(referenced[i]) : referenced[i];
  }
  // A copy taken before the call, to tell afterwards which arguments the member changed.
  const std::vector<Variant> before = referenced;

  Variant answer;
  automation::ExcepInfo excep;
  std::uint32_t badArg = 0;
  HRESULT hr = target.Invoke(id, flags, args, result != nullptr ? &answer : nullptr, &excep, &badArg);
  if (hr == automation::kDispException) FillExcepInfo(excep, excepInfo);
  if (FAILED(hr)) {
    const bool aboutOneArgument = hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW ||
                                  hr == DISP_E_PARAMNOTOPTIONAL || hr == DISP_E_PARAMNOTFOUND;
    // The target counts from the first declared argument: its index 0 of three becomes 2 for the
    // caller. Other failures leave argError untouched.
    if (aboutOneArgument && argError != nullptr && badArg < count) *argError = count - 1 - badArg;
    return hr;
  }
  // Reached only on success, so a failed call alters none of the caller's variables. An unchanged
  // argument is skipped and so is not converted back into the caller's type for nothing.
  for (UINT i = 0; i < count; ++i) {
    if (referenced[i] == before[i]) continue;
    const HRESULT written = WriteBack(referenced[i], params->rgvarg[count - 1 - i], locale);
    if (FAILED(written)) return written;
  }
  if (result == nullptr) return S_OK;
  // The result is initialised, not cleared: whatever the caller's VARIANT held is overwritten
  // without being freed.
  VariantInit(result);
  return ToVariant(answer, *result);
}

}  // namespace pelorin::com
