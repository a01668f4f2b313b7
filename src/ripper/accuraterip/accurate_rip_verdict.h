// What the database says of one ripped track, judged from its two checksums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ripper/accuraterip/accurate_rip_lookup.h"

namespace pelorin::ripper {

struct AccurateRipVerdict {
  enum class Kind { Accurate, NotAccurate, NotInDatabase, NotVerified } kind = Kind::NotVerified;
  int version = 0;          // 1 or 2 when Accurate
  int confidence = 0;       // of the matching entry, summed over the pressings that match
  int totalConfidence = 0;  // all submissions for the track, over every pressing
  std::string reason;       // NotVerified: why
};

// trackIndex counts from 0 among the disc's audio tracks. The v2 checksum is tried first, and v1
// only when no pressing holds v2. A track no pressing has a submission for (beyond a pressing's
// entries, or every confidence 0) is not in the database, even when the disc is.
AccurateRipVerdict JudgeTrack(const AccurateRipLookup& lookup, int trackIndex, std::uint32_t v1, std::uint32_t v2);

// "accurately ripped (v2, confidence 12 of 15)", "not accurate (15 submissions)",
// "not in the database", "not verified: REASON".
std::string VerdictText(const AccurateRipVerdict& verdict);

// Why whole files still prove nothing of some tracks: `notAccurate` of `tracks` are known to the
// database by other checksums. Empty when there are none. A rip and a verify of its files say
// it alike.
std::string NotConfirmedText(std::size_t notAccurate, std::size_t tracks);

}  // namespace pelorin::ripper
