// Named values that a control saves its properties into and loads them from: the host's store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/variant.h"

namespace pelorin::automation {

class PropertyBag {
 public:
  struct Entry {
    std::string name;
    Variant value;
  };

  // Names compare without case. Writing an existing name replaces its value in its place, so the
  // order of entries is the order of first writing. Refused (false): an empty name, a name with
  // '=' or a line break (it could not be stored as text), or a value that cannot persist (only
  // I2, I4, BOOL and BSTR can).
  bool Write(std::string_view name, const Variant& value);

  std::optional<Variant> Read(std::string_view name) const;

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace pelorin::automation
