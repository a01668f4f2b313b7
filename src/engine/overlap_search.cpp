#include "engine/overlap_search.h"

#include <cstring>

#include "engine/extraction_types.h"

namespace pelorin {
namespace {

constexpr std::int64_t kReferenceBytes = kFrameBytes;

}  // namespace

OverlapMatch SearchOverlap(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                           std::int32_t overlapFrames) {
  const std::int64_t half = static_cast<std::int64_t>(overlapFrames) * kFrameBytes / 2;
  const auto previousBytes = static_cast<std::int64_t>(previous.size());
  if (half <= 0 || half + kReferenceBytes > static_cast<std::int64_t>(current.size()) || half > previousBytes) {
    return {};
  }
  const std::uint8_t* reference = current.data() + half;
  const std::int64_t base = previousBytes - half;
  const auto matchesAt = [&](std::int64_t position, bool& compared) {
    if (position < 0 || position + kReferenceBytes > previousBytes) return false;
    compared = true;
    // Most candidates differ at once; testing the first byte inline spares them the call.
    const std::uint8_t* candidate = previous.data() + position;
    return candidate[0] == reference[0] && std::memcmp(candidate, reference, kReferenceBytes) == 0;
  };

  bool mismatchSeen = false;
  for (std::int64_t i = 0; i < half; ++i) {
    bool compared = false;
    if (matchesAt(base + i, compared)) {
      if (i == 0) return {};
      return {JitterFinding::Corrected, static_cast<std::int32_t>(-i)};
    }
    if (i > 0 && matchesAt(base - i, compared)) return {JitterFinding::Corrected, static_cast<std::int32_t>(i)};
    mismatchSeen = mismatchSeen || compared;
  }
  return mismatchSeen ? OverlapMatch{JitterFinding::NotFound, 0} : OverlapMatch{};
}

}  // namespace pelorin
