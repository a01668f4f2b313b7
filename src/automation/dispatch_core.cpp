/*
 * Checks a call against the member list, then runs the bound handler and translates its outcome.
 * Prepare comes first and fills a PreparedCall with converted copies of the arguments; Run works
 * on those copies and touches the caller's variables only after the handler succeeds. Handlers
 * live outside this class, and the member index ties the two together.
 */
#include "automation/dispatch_core.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

#include "automation/case_insensitive.h"
#include "automation/coercion.h"

namespace pelorin::automation {
namespace {

// A request with either flag, or both, can call a method or read a property.
constexpr std::uint16_t kReadingKinds = kInvokeMethod | kInvokePropertyGet;

// Which accessor of the member the request reaches, or none.
bool ChooseAccessor(const MemberInfo& member, std::uint16_t kind, Accessor& accessor) {
  if (member.kind == MemberKind::Method) {
    accessor = Accessor::Call;
    return (kind & kReadingKinds) != 0;
  }
  // A put by reference counts as a put only for object properties. For a property of another type
  // that flag alone reaches no accessor, and the caller gets kDispMemberNotFound.
  const bool putRefOfObject = (kind & kInvokePropertyPutRef) != 0 && member.type == VarType::Dispatch;
  if ((kind & kInvokePropertyPut) != 0 || putRefOfObject) {
    accessor = Accessor::Put;
    return member.writable;
  }
  accessor = Accessor::Get;
  return (kind & kReadingKinds) != 0;
}

}  // namespace

DispatchCore::DispatchCore(std::string source, std::string helpFile)
    : source_(std::move(source)), helpFile_(std::move(helpFile)) {}

std::size_t DispatchCore::Add(MemberInfo member) {
  // Names are compared without case because GetIDsOfNames looks them up that way; "Size" and
  // "SIZE" would otherwise hide one another.
  for (const MemberInfo& existing : members_) {
    if (existing.id == member.id || EqualsIgnoringCase(existing.name, member.name)) {
      throw std::logic_error("dispatch table: " + member.name + " clashes with " + existing.name);
    }
  }
  members_.push_back(std::move(member));
  return members_.size() - 1;
}

HResult DispatchCore::GetIDsOfNames(std::string_view name, DispId& id) const {
  const auto found = std::ranges::find_if(members_, [name](const MemberInfo& m) { return EqualsIgnoringCase(m.name, name); });
  if (found == members_.end()) {
    id = kDispIdUnknown;
    return kDispUnknownName;
  }
  id = found->id;
  return kOk;
}

HResult DispatchCore::Prepare(DispId id, std::uint16_t kind, std::span<const Variant> args, PreparedCall& call,
                              std::uint32_t* argError) const {
  const auto found = std::ranges::find_if(members_, [id](const MemberInfo& m) { return m.id == id; });
  if (found == members_.end()) return kDispMemberNotFound;
  const MemberInfo& member = *found;
  if (!ChooseAccessor(member, kind, call.accessor)) return kDispMemberNotFound;

  // A method expects its parameters, a put expects the one new value, and a get expects nothing,
  // so a get with arguments is a wrong count.
  std::vector<VarType> expected;
  if (call.accessor == Accessor::Call) {
    for (const ParamInfo& p : member.params) expected.push_back(p.type);
  } else if (call.accessor == Accessor::Put) {
    expected.push_back(member.type);
  }
  if (args.size() != expected.size()) return kDispBadParamCount;

  // The position in members_ is also the position of the member's handlers in DispatchTable.
  call.member = static_cast<std::size_t>(found - members_.begin());
  call.args.assign(args.size(), Variant());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Conversion stops at the first argument that fails, and argError gets its zero-based position
    // in args. For a 16-bit second parameter given 40000, that is kDispOverflow with argError 1.
    const HResult hr = args[i].IsMissing() ? kDispParamNotOptional : ChangeType(args[i], expected[i], call.args[i]);
    if (Failed(hr)) {
      if (argError != nullptr) *argError = static_cast<std::uint32_t>(i);
      return hr;
    }
  }
  return kOk;
}

HResult DispatchCore::Run(PreparedCall& call, const Body& body, std::span<const Variant> args, Variant* result,
                          ExcepInfo* excepInfo) const {
  // Taken after conversion, so the comparison below sees changes made by the handler and not those
  // made by coercion. A caller's string "12" passed for a 16-bit parameter stays a string unless
  // the handler changes the number.
  const std::vector<Variant> before = call.args;
  try {
    Outcome<Variant> outcome = body(call.args);
    if (!outcome.HasValue()) {
      // A raised error returns here, before the write-back, so the caller's variables and result
      // keep their values.
      Describe(outcome.Error(), excepInfo);
      return kDispException;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].IsRef() && call.args[i] != before[i]) args[i].RefTarget() = call.args[i];
    }
    if (result != nullptr) *result = std::move(outcome.Value());
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::exception& e) {
    Describe(AutomationError{kFail, e.what(), 0, {}}, excepInfo);
    return kDispException;
  } catch (...) {
    Describe(AutomationError{kFail, "Unexpected error.", 0, {}}, excepInfo);
    return kDispException;
  }
}

void DispatchCore::Describe(const AutomationError& error, ExcepInfo* excepInfo) const {
  if (excepInfo == nullptr) return;
  excepInfo->code = error.code;
  excepInfo->source = source_;
  excepInfo->description = error.description;
  excepInfo->helpContext = error.helpContext;
  // An error's own help file wins. Otherwise the table's file is given only with a nonzero help
  // context, and with context 0 the field is cleared.
  if (!error.helpFile.empty()) {
    excepInfo->helpFile = error.helpFile;
  } else {
    excepInfo->helpFile = error.helpContext != 0 ? helpFile_ : std::string();
  }
}

}  // namespace pelorin::automation
