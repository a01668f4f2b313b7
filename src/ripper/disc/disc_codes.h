// What the Q sub-channel tells of a disc beyond its table of contents, as a rip records it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pelorin::ripper {

struct DiscCodes {
  std::map<int, std::int32_t> starts;  // by track: the first frame of its index 0, when it has one
  // By track: where each of its INDEX 02 to 99 begins, by the index's number.
  std::map<int, std::map<int, std::int32_t>> indexes = {};
  std::string catalog;                 // 13 digits, or empty
  std::map<int, std::string> isrcs;    // by track
  std::string source = {};             // how the sub-channel was read, in a few words
  std::vector<std::string> unseen = {};  // what damage kept from being seen, one sentence each
};

}  // namespace pelorin::ripper
