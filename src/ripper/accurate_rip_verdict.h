// What the AccurateRip database says of one ripped track.
#pragma once

#include <string>

namespace pelorin::ripper {

struct AccurateRipVerdict {
  enum class Kind { Accurate, NotAccurate, NotInDatabase, NotVerified } kind = Kind::NotVerified;
  int version = 0;          // 1 or 2 when Accurate
  int confidence = 0;       // of the matching entry, summed over pressings that match
  int totalConfidence = 0;  // all submissions for the track
  std::string reason;
};

}  // namespace pelorin::ripper
