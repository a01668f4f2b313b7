// Finding where a block's re-read overlap lies in the block before it.
#pragma once

#include <cstdint>
#include <span>

namespace pelorin {

enum class JitterFinding {
  NoJitter,   // matched at the aligned position, or nothing could be compared
  Corrected,  // matched nearby
  NotFound,   // no candidate matched
};

struct OverlapMatch {
  JitterFinding finding = JitterFinding::NoJitter;
  // Bytes: -i when the current block's data begins i bytes later in the stream than asked,
  // +i when it begins i bytes earlier; 0 unless Corrected.
  std::int32_t offset = 0;
};

// The reference is the frame of `current` that starts in the middle of its overlap of
// overlapFrames frames; `previous` ends with the last byte of the block before. Candidates at
// distances 0 .. h-1 bytes (h = half the overlap), upward before downward at each distance.
// A candidate that would reach past either end of `previous` is not a candidate at all: it is
// neither compared nor counted as a mismatch. So an overlap of one frame, whose aligned
// reference already runs past the previous block, compares nothing.
OverlapMatch SearchOverlap(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                           std::int32_t overlapFrames);

}  // namespace pelorin
