#include "engine/overlap_search.h"

#include <algorithm>
#include <cstring>

namespace pelorin {
namespace {

std::int64_t FirstNonZero(const std::uint8_t* bytes, std::int64_t length) {
  const auto* found = std::find_if(bytes, bytes + length, [](std::uint8_t b) { return b != 0; });
  return found - bytes;
}

std::int64_t TrailingZeros(const std::uint8_t* bytes, std::int64_t length) {
  std::int64_t count = 0;
  while (count < length && bytes[length - 1 - count] == 0) ++count;
  return count;
}

// Whether the block fits with its data beginning `late` bytes after where it was asked for.
// Silence is what makes a naive search slow: most places then compare long runs of zeros
// before they fail. So the comparison starts at the block's first non-zero byte, and a place
// where the block holds nothing but zeros is settled by counting the output's trailing zeros.
class Candidates {
 public:
  Candidates(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current, std::int64_t lag,
             std::int64_t farthestEarly)
      : previous_(previous.data()),
        current_(current.data()),
        previousBytes_(static_cast<std::int64_t>(previous.size())),
        lag_(lag),
        firstNonZero_(FirstNonZero(current.data(), std::min<std::int64_t>(lag - farthestEarly,
                                                                           static_cast<std::int64_t>(current.size())))),
        trailingZeros_(TrailingZeros(previous.data(), previousBytes_)) {}

  enum class Fit : std::uint8_t { No, OnSilence, OnAudio };

  // A place where block and output agree only on zeros fits, but proves nothing.
  Fit At(std::int64_t late) const {
    // The shared stretch: block bytes [from, to) against the output's last (to - from) bytes.
    const std::int64_t to = lag_ - late;
    const std::int64_t from = std::max<std::int64_t>(0, to - previousBytes_);
    const std::int64_t span = to - from;
    if (span < kMinMatchBytes) return Fit::No;
    const std::uint8_t* block = current_ + from;
    const std::uint8_t* output = previous_ + (previousBytes_ - span);
    if (firstNonZero_ >= to) return span <= trailingZeros_ ? Fit::OnSilence : Fit::No;
    // Before the block's first non-zero byte it holds zeros; what it shares from there on
    // holds that byte, so a match there is a match on audio.
    const std::int64_t at = std::max<std::int64_t>(0, firstNonZero_ - from);
    // A probe at each end of the stretch first: a signal that repeats until its last samples
    // would otherwise be compared almost whole at every place.
    const std::int64_t last = span - 1;
    const bool fits = block[at] == output[at] && block[last] == output[last] &&
                      std::memcmp(block + at, output + at, static_cast<std::size_t>(span - at)) == 0 &&
                      std::memcmp(block, output, static_cast<std::size_t>(at)) == 0;
    return fits ? (firstNonZero_ >= from ? Fit::OnAudio : AudioIn(block, span)) : Fit::No;
  }

 private:
  static Fit AudioIn(const std::uint8_t* bytes, std::int64_t length) {
    return FirstNonZero(bytes, length) < length ? Fit::OnAudio : Fit::OnSilence;
  }

  const std::uint8_t* previous_;
  const std::uint8_t* current_;
  std::int64_t previousBytes_;
  std::int64_t lag_;
  std::int64_t firstNonZero_;
  std::int64_t trailingZeros_;
};

}  // namespace

OverlapMatch SearchOverlap(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                           const OverlapGeometry& geometry) {
  const std::int64_t lag = geometry.lagBytes;
  const std::int64_t expected = geometry.expectedLateBytes;
  const std::int64_t reach = std::max<std::int64_t>(0, geometry.reachBytes);
  // The block must reach at least a sample past the output's end, and share a comparable
  // stretch with it.
  const std::int64_t earliest = std::max(lag - static_cast<std::int64_t>(current.size()) + kSampleBytes,
                                         expected - reach);
  const std::int64_t latest = std::min<std::int64_t>(lag - kMinMatchBytes, expected + reach);
  if (earliest > latest || static_cast<std::int64_t>(previous.size()) < kMinMatchBytes) return {};

  const Candidates candidates(previous, current, lag, earliest);
  OverlapMatch match{JitterFinding::NotFound, 0, false};
  int fits = 0;
  bool onAudio = false;
  // False once a second place fits: then it is no longer a question of which.
  const auto consider = [&](std::int64_t late) {
    if (late < earliest || late > latest) return true;
    const Candidates::Fit fit = candidates.At(late);
    if (fit == Candidates::Fit::No) return true;
    if (late == expected) match.expectedFits = true;
    if (++fits == 1) {
      match.lateBytes = static_cast<std::int32_t>(late);
      onAudio = fit == Candidates::Fit::OnAudio;
      return true;
    }
    return false;
  };
  const std::int64_t farthest = std::max(expected - earliest, latest - expected);
  for (std::int64_t distance = 0; distance <= farthest; distance += kSampleBytes) {
    if (!consider(expected + distance) || (distance > 0 && !consider(expected - distance))) {
      match.finding = JitterFinding::Ambiguous;
      match.lateBytes = 0;
      return match;
    }
  }
  if (fits == 1 && onAudio) {
    match.finding = match.lateBytes == 0 ? JitterFinding::Aligned : JitterFinding::Shifted;
    match.expectedFits = false;
  } else if (fits == 1) {
    match.finding = JitterFinding::Ambiguous;
    match.lateBytes = 0;
  }
  return match;
}

}  // namespace pelorin
