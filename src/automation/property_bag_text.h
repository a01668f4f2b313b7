// The text store of a property bag, one entry a line in the order of the bag:
//
//   _Version=I4:65540
//   UseExternalEncoder=BOOL:FALSE
//   Blocks=I2:27
//   LogFile=BSTR:C:\\logs\\rip.txt
//
// Types are I2, I4, BOOL (TRUE or FALSE) and BSTR. In a BSTR a backslash is written "\\", a line
// feed "\n" and a carriage return "\r", so every value stays on its line and reads back byte for
// byte. Loading ignores empty lines and accepts CR LF line ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "automation/property_bag.h"

namespace pelorin::automation {

std::string SavePropertyBagText(const PropertyBag& bag);

struct PropertyBagText {
  std::optional<PropertyBag> bag;  // none when the text is not a store
  std::size_t badLine = 0;         // then the first line, counted from 1, that is wrong
};

// A line without '=', an unknown type, a value that is not of its type (I2 out of range, an
// unknown escape) or a name given twice makes the whole text unreadable: a store that was cut or
// edited by hand is not half loaded.
PropertyBagText LoadPropertyBagText(std::string_view text);

}  // namespace pelorin::automation
