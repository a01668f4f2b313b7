// The part of a dispatch table that does not depend on the object's class: the member list, name
// lookup, the standard refusals, argument coercion, and turning a handler's outcome into what
// Invoke reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/automation_error.h"
#include "automation/dispatchable.h"
#include "automation/member_info.h"

namespace pelorin::automation {

enum class Accessor { Call, Get, Put };

// A call that has passed every check: the member, the accessor it reaches, and the arguments
// converted to the declared types.
struct PreparedCall {
  std::size_t member = 0;
  Accessor accessor = Accessor::Call;
  std::vector<Variant> args;
};

class DispatchCore {
 public:
  using Body = std::function<Outcome<Variant>(std::span<Variant> args)>;

  // source names the object in ExcepInfo; helpFile goes with errors that carry a help context.
  DispatchCore(std::string source, std::string helpFile);

  // Index of the new member. Two members with one identifier or one name are a programming
  // error in the table and throw std::logic_error when the table is built.
  std::size_t Add(MemberInfo member);

  const std::vector<MemberInfo>& Members() const { return members_; }

  HResult GetIDsOfNames(std::string_view name, DispId& id) const;

  // kDispMemberNotFound for an unknown identifier or an access the member does not offer,
  // kDispBadParamCount, kDispParamNotOptional, kDispTypeMismatch or kDispOverflow for the arguments.
  HResult Prepare(DispId id, std::uint16_t kind, std::span<const Variant> args, PreparedCall& call,
                  std::uint32_t* argError) const;

  // Runs the handler. Nothing it throws crosses the interface: an exception becomes
  // kDispException (kOutOfMemory for an allocation failure), as a raised error does.
  // By-reference arguments that the handler changed are written back to the caller's variables.
  HResult Run(PreparedCall& call, const Body& body, std::span<const Variant> args, Variant* result,
              ExcepInfo* excepInfo) const;

 private:
  void Describe(const AutomationError& error, ExcepInfo* excepInfo) const;

  std::string source_;
  std::string helpFile_;
  std::vector<MemberInfo> members_;
};

}  // namespace pelorin::automation
