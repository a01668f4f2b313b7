// Finding where, in the disc's byte stream, a block's data lies, by matching the part it re-read
// against the end of what was written before it.
#pragma once

#include <cstdint>
#include <span>

#include "cd/frame_sizes.h"

namespace pelorin {

enum class JitterFinding : std::uint8_t {
  Uncompared,  // the block and the output share too little to compare
  Aligned,     // it lies where it was asked for, and nowhere else
  Shifted,     // it lies elsewhere, and only there
  Ambiguous,   // it fits in more than one place: silence or a repeating pattern
  NotFound,    // it fits nowhere within reach
};

struct OverlapMatch {
  JitterFinding finding = JitterFinding::Uncompared;
  // Shifted: how many bytes later in the stream than asked the data begins (negative: earlier).
  std::int32_t lateBytes = 0;
  // Ambiguous: one of the places it fits is where the drive put the block before.
  bool expectedFits = false;
};

struct OverlapGeometry {
  // From the stream position the block was asked to start at to the end of the output.
  std::int64_t lagBytes = 0;
  // Where the drive delivered the block before: the search centres on it.
  std::int32_t expectedLateBytes = 0;
  // The farthest the search looks from there, either way.
  std::int32_t reachBytes = 0;
};

// Drives slip in whole stereo samples (kSampleBytes), so that is the step of the search.
// The shortest stretch that counts as a match: 294 samples, 6.7 ms of audio.
inline constexpr std::int32_t kMinMatchBytes = 1176;

// `previous` ends with the output's last byte; `current` is the block as read. A candidate place
// must leave the block reaching past the output's end, and must compare the whole stretch that
// block and output then share, at least kMinMatchBytes of it; nothing outside either span is
// read. Stops looking once a second place fits.
OverlapMatch SearchOverlap(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                           const OverlapGeometry& geometry);

}  // namespace pelorin
