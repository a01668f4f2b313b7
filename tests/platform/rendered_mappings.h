// A drive table as one line of text, "D=/dev/sr0;V=virtual:x", so that a test compares a whole
// table with one expectation.
#pragma once

#include <string>
#include <vector>

#include "platform/drive_table.h"

namespace pelorin::testing {

inline std::string Render(const std::vector<platform::DriveMapping>& mappings) {
  std::string out;
  for (const auto& m : mappings) {
    if (!out.empty()) out += ';';
    out += std::string(1, m.letter) + "=" + m.target;
  }
  return out;
}

}  // namespace pelorin::testing
