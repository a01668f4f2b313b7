/*
 * Keeps named values in a vector searched linearly without regard to case, and admits only names
 * and types that the text store can write.
 */
#include "automation/property_bag.h"

#include <algorithm>

#include "automation/case_insensitive.h"

namespace pelorin::automation {
namespace {

bool IsStorableName(std::string_view name) {
  return !name.empty() && name.find_first_of("=\r\n") == std::string_view::npos;
}

bool IsStorableValue(const Variant& value) {
  // A reference is refused whatever type it reports, so the bag holds values and not links to a
  // caller's variable.
  if (value.IsRef()) return false;
  switch (value.Type()) {
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool:
    case VarType::Bstr:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool PropertyBag::Write(std::string_view name, const Variant& value) {
  if (!IsStorableName(name) || !IsStorableValue(value)) return false;
  const auto found = std::ranges::find_if(entries_, [name](const Entry& e) { return EqualsIgnoringCase(e.name, name); });
  if (found != entries_.end()) {
    // The entry keeps the spelling of its first write: writing "blocks" after "Blocks" changes
    // just the value.
    found->value = value;
  } else {
    entries_.push_back({std::string(name), value});
  }
  return true;
}

std::optional<Variant> PropertyBag::Read(std::string_view name) const {
  const auto found = std::ranges::find_if(entries_, [name](const Entry& e) { return EqualsIgnoringCase(e.name, name); });
  if (found == entries_.end()) return std::nullopt;
  return found->value;
}

}  // namespace pelorin::automation
