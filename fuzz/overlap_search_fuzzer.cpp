// The overlap search against a plain one that compares every place in full: the same finding
// for any output, block and geometry, and no byte read outside either (both buffers are
// exactly sized, so the address sanitizer sees every stray read).
//
// Input: lag, expected lateness and reach (3 x int16, in samples), the output's length
// (uint16), a mode byte, then the bytes. With mode bit 0 the block begins with a stretch of the
// output, so that places do fit; bit 1 silences a stretch of both.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/overlap_search.h"

namespace {

using pelorin::JitterFinding;
using pelorin::OverlapGeometry;
using pelorin::OverlapMatch;

constexpr std::size_t kHeaderBytes = 9;

std::int16_t Int16(const std::uint8_t* at) { return static_cast<std::int16_t>(at[0] | at[1] << 8); }

OverlapMatch PlainSearch(const std::vector<std::uint8_t>& previous, const std::vector<std::uint8_t>& current,
                         const OverlapGeometry& g) {
  const auto prevLen = static_cast<std::int64_t>(previous.size());
  const auto curLen = static_cast<std::int64_t>(current.size());
  const std::int64_t reach = std::max<std::int64_t>(0, g.reachBytes);
  const std::int64_t earliest = std::max(g.lagBytes - curLen + pelorin::kSampleBytes, g.expectedLateBytes - reach);
  const std::int64_t latest = std::min<std::int64_t>(g.lagBytes - pelorin::kMinMatchBytes, g.expectedLateBytes + reach);
  if (earliest > latest || prevLen < pelorin::kMinMatchBytes) return {};
  int fits = 0;
  bool expectedFits = false;
  bool onAudio = false;
  std::int64_t only = 0;
  std::int64_t start = g.expectedLateBytes;
  while (start - 4 >= earliest) start -= 4;
  while (start < earliest) start += 4;
  for (std::int64_t late = start; late <= latest; late += 4) {
    const std::int64_t to = g.lagBytes - late;
    const std::int64_t from = std::max<std::int64_t>(0, to - prevLen);
    const std::int64_t span = to - from;
    if (span < pelorin::kMinMatchBytes) continue;
    if (std::memcmp(current.data() + from, previous.data() + prevLen - span, static_cast<std::size_t>(span)) != 0) {
      continue;
    }
    ++fits;
    only = late;
    onAudio = std::any_of(current.begin() + from, current.begin() + to, [](std::uint8_t b) { return b != 0; });
    expectedFits = expectedFits || late == g.expectedLateBytes;
  }
  if (fits == 0) return {JitterFinding::NotFound, 0, false};
  if (fits == 1 && onAudio) {
    return {only == 0 ? JitterFinding::Aligned : JitterFinding::Shifted, static_cast<std::int32_t>(only), false};
  }
  return {JitterFinding::Ambiguous, 0, expectedFits};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const OverlapGeometry geometry{Int16(data) * 4, Int16(data + 2) * 4, Int16(data + 4) * 4};
  const std::size_t outputBytes = static_cast<std::size_t>(data[6] | data[7] << 8);
  const std::uint8_t mode = data[8];
  const std::uint8_t* bytes = data + kHeaderBytes;
  const std::size_t left = size - kHeaderBytes;

  std::vector<std::uint8_t> previous(bytes, bytes + std::min(outputBytes, left));
  std::vector<std::uint8_t> current;
  if ((mode & 1) != 0 && !previous.empty() && geometry.lagBytes > 0) {
    // The block as read lag bytes before the output's end, shifted by the expected lateness.
    const auto from = std::clamp<std::int64_t>(static_cast<std::int64_t>(previous.size()) - geometry.lagBytes +
                                                   geometry.expectedLateBytes,
                                               0, static_cast<std::int64_t>(previous.size()));
    current.assign(previous.begin() + from, previous.end());
  }
  current.insert(current.end(), bytes + previous.size(), bytes + left);
  if ((mode & 2) != 0) {
    std::fill(previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(previous.size() / 2), 0);
    std::fill(current.begin() + static_cast<std::ptrdiff_t>(current.size() / 2), current.end(), 0);
  }
  current.shrink_to_fit();
  previous.shrink_to_fit();

  const OverlapMatch fast = pelorin::SearchOverlap(previous, current, geometry);
  const OverlapMatch plain = PlainSearch(previous, current, geometry);
  if (fast.finding != plain.finding || fast.lateBytes != plain.lateBytes || fast.expectedFits != plain.expectedFits) {
    std::abort();
  }
  return 0;
}
