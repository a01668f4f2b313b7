/*
 * Pads the number with leading zeros, then checks and upper-cases its digits in one pass.
 */
#include "ripper/disc/cddb_id.h"

#include <cctype>

namespace pelorin::ripper {

std::string CddbIdText(std::string_view controlId) {
  if (controlId.empty() || controlId.size() > 8) return {};
  // The length check above keeps this unsigned subtraction from wrapping.
  std::string text(8 - controlId.size(), '0');
  for (const char c : controlId) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return {};
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace pelorin::ripper
