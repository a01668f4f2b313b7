// One function per control exchanges its persisted properties in all three directions: the same
// list of entries, each with its default, is read from a bag on load, written to it on save, and
// set to the defaults on reset, so the three can never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "automation/property_bag.h"

namespace pelorin::automation {

enum class ExchangeMode { Load, Save, Reset };

// The version stamp as it is stored: major in the high half, minor in the low.
constexpr std::uint32_t MakeVersion(std::uint16_t major, std::uint16_t minor) {
  return (std::uint32_t{major} << 16) | minor;
}

class PropertyExchange {
 public:
  static PropertyExchange ForLoad(const PropertyBag& bag) { return PropertyExchange(ExchangeMode::Load, &bag, nullptr); }
  static PropertyExchange ForSave(PropertyBag& bag) { return PropertyExchange(ExchangeMode::Save, &bag, &bag); }
  static PropertyExchange ForReset() { return PropertyExchange(ExchangeMode::Reset, nullptr, nullptr); }

  ExchangeMode Mode() const { return mode_; }

  // Each exchanges one entry. Loading takes the stored value converted to the entry's type (a
  // BSTR "12" loads as 12); a missing entry, or one that does not convert, gives the default.
  void Bool(std::string_view name, bool& value, bool defaultValue);
  void Short(std::string_view name, std::int16_t& value, std::int16_t defaultValue);
  void Long(std::string_view name, std::int32_t& value, std::int32_t defaultValue);
  void String(std::string_view name, std::string& value, std::string_view defaultValue);

  // The stored version stamp once the framework has exchanged it: on load the one in the bag (the
  // control's own when the bag has none), otherwise the control's own. A control reads it to
  // interpret entries written by older versions.
  std::uint32_t StoredVersion() const { return storedVersion_; }
  void SetStoredVersion(std::uint32_t version) { storedVersion_ = version; }

  // False once a save could not write an entry.
  bool AllSaved() const { return allSaved_; }

 private:
  PropertyExchange(ExchangeMode mode, const PropertyBag* source, PropertyBag* target)
      : mode_(mode), source_(source), target_(target) {}

  void Exchange(std::string_view name, Variant& value, const Variant& defaultValue);

  ExchangeMode mode_;
  const PropertyBag* source_;
  PropertyBag* target_;
  std::uint32_t storedVersion_ = 0;
  bool allSaved_ = true;
};

}  // namespace pelorin::automation
