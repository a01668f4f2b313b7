// The CDDB disc identifier as other tools write it: exactly eight hexadecimal digits, upper
// case. The control gives the number without its leading zeros ("2001801" for 02001801).
#pragma once

#include <string>
#include <string_view>

namespace pelorin::ripper {

// Empty when the control's text is not a hexadecimal number of at most eight digits.
std::string CddbIdText(std::string_view controlId);

}  // namespace pelorin::ripper
