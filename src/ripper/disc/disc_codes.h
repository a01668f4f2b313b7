// What the Q sub-channel tells of a disc beyond its table of contents, as a rip records it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pelorin::ripper {

struct DiscCodes {
  std::map<int, std::int32_t> starts;  // by track: the first frame of its index 0, when it has one
  std::string catalog;                 // 13 digits, or empty
  std::map<int, std::string> isrcs;    // by track
};

}  // namespace pelorin::ripper
