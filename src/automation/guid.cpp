/*
 * Formats an identifier as braced, hyphenated text with every field zero-padded to full width.
 */
#include "automation/guid.h"

#include <cstdio>

namespace pelorin::automation {

std::string ToString(const Guid& guid) {
  // 32 digits, four hyphens, two braces and the terminating null make 39.
  char text[39];
  const auto& d = guid.data4;
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned{guid.data1},
                unsigned{guid.data2}, unsigned{guid.data3}, unsigned{d[0]}, unsigned{d[1]}, unsigned{d[2]},
                unsigned{d[3]}, unsigned{d[4]}, unsigned{d[5]}, unsigned{d[6]}, unsigned{d[7]});
  return text;
}

}  // namespace pelorin::automation
