// An automation error raised by a member: the one way a handler refuses a call with a reason that
// reaches the host (code, description, help context), returned rather than thrown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "automation/hresult.h"

namespace pelorin::automation {

struct AutomationError {
  HResult code = kFail;
  std::string description;
  std::uint32_t helpContext = 0;
  std::string helpFile;  // empty: the dispatch table's help file
};

// What a handler that can raise gives back: its value, or the error.
template <class R>
class [[nodiscard]] Outcome {
 public:
  Outcome(R value) : state_(std::move(value)) {}
  Outcome(AutomationError error) : state_(std::move(error)) {}

  bool HasValue() const { return state_.index() == 0; }
  R& Value() { return std::get<0>(state_); }
  const AutomationError& Error() const { return std::get<1>(state_); }

 private:
  std::variant<R, AutomationError> state_;
};

template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(AutomationError error) : error_(std::move(error)), failed_(true) {}

  bool HasValue() const { return !failed_; }
  const AutomationError& Error() const { return error_; }

 private:
  AutomationError error_;
  bool failed_ = false;
};

}  // namespace pelorin::automation
