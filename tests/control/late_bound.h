// Late-bound calls into the control, as a script host makes them: the member found by name, then
// invoked by its identifier, with everything Invoke reports kept for the test to look at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/dispatchable.h"

namespace pelorin::testing {

inline constexpr std::uint16_t kReadOrCall = automation::kInvokeMethod | automation::kInvokePropertyGet;

struct LateBoundCall {
  automation::HResult status = automation::kOk;
  automation::Variant result;
  automation::ExcepInfo excep;
  std::uint32_t argError = 0xFFFFFFFFu;  // untouched unless Invoke names an argument
};

inline LateBoundCall InvokeById(automation::Dispatchable& object, automation::DispId id,
                                std::vector<automation::Variant> args, std::uint16_t kind = kReadOrCall) {
  LateBoundCall call;
  call.status = object.Invoke(id, kind, args, &call.result, &call.excep, &call.argError);
  return call;
}

inline LateBoundCall InvokeByName(automation::Dispatchable& object, std::string_view name,
                                  std::vector<automation::Variant> args, std::uint16_t kind = kReadOrCall) {
  automation::DispId id = automation::kDispIdUnknown;
  EXPECT_EQ(object.GetIDsOfNames(name, id), automation::kOk) << name;
  return InvokeById(object, id, std::move(args), kind);
}

}  // namespace pelorin::testing
