#include "engine/overlap_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pelorin {
namespace {

constexpr std::int64_t kFrame = 2352;
constexpr std::int64_t kBlockFrames = 27;

// Bytes that never repeat within a disc's worth, so an overlap matches only where it should.
std::uint8_t StreamByte(std::int64_t position) {
  std::uint64_t x = static_cast<std::uint64_t>(position) * 0x9E3779B97F4A7C15ull + 0x1234567ull;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<std::uint8_t>(x);
}

std::vector<std::uint8_t> StreamSlice(std::int64_t first, std::int64_t length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  for (std::int64_t i = 0; i < length; ++i) bytes[static_cast<std::size_t>(i)] = StreamByte(first + i);
  return bytes;
}

// The previous block ends at stream byte `end`; the current block was asked to start
// overlapFrames before it and its data begins lateBytes later than asked (negative: earlier).
struct Blocks {
  std::vector<std::uint8_t> previous;
  std::vector<std::uint8_t> current;
};

Blocks MakeBlocks(std::int32_t overlapFrames, std::int64_t lateBytes) {
  const std::int64_t end = 100 * kFrame;
  const std::int64_t asked = end - overlapFrames * kFrame;
  // Exactly sized, so that a read past either end is caught by the address sanitizer.
  return {StreamSlice(end - kBlockFrames * kFrame, kBlockFrames * kFrame),
          StreamSlice(asked + lateBytes, kBlockFrames * kFrame)};
}

struct SearchCase {
  const char* name;
  std::int32_t overlapFrames;
  std::int64_t lateBytes;
  JitterFinding finding;
  std::int32_t offset;
};

class OverlapSearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(OverlapSearchCases, FindsTheShiftWithinReach) {
  const auto& c = GetParam();
  const Blocks blocks = MakeBlocks(c.overlapFrames, c.lateBytes);
  const OverlapMatch match = SearchOverlap(blocks.previous, blocks.current, c.overlapFrames);
  EXPECT_EQ(match.finding, c.finding);
  EXPECT_EQ(match.offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapSearchCases,
    ::testing::Values(
        SearchCase{"NoOverlap", 0, 4, JitterFinding::NoJitter, 0},
        SearchCase{"Aligned", 4, 0, JitterFinding::NoJitter, 0},
        SearchCase{"FourLate", 4, 4, JitterFinding::Corrected, -4},
        SearchCase{"FourEarly", 4, -4, JitterFinding::Corrected, 4},
        SearchCase{"OneByteLate", 4, 1, JitterFinding::Corrected, -1},
        // Upward candidates reach past the previous block once i > h - 2352.
        SearchCase{"LatestInsideThePreviousBlock", 4, 2352, JitterFinding::Corrected, -2352},
        SearchCase{"LateBeyondThePreviousBlock", 4, 2353, JitterFinding::NotFound, 0},
        SearchCase{"EarliestWithinHalfTheOverlap", 4, -4703, JitterFinding::Corrected, 4703},
        SearchCase{"EarlyByHalfTheOverlap", 4, -4704, JitterFinding::NotFound, 0},
        // With two frames the aligned reference ends exactly at the previous block's end.
        SearchCase{"TwoFramesAligned", 2, 0, JitterFinding::NoJitter, 0},
        SearchCase{"TwoFramesEarly", 2, -4, JitterFinding::Corrected, 4},
        SearchCase{"TwoFramesLate", 2, 4, JitterFinding::NotFound, 0},
        // One frame: even the aligned reference lies partly beyond the previous block.
        SearchCase{"OneFrameComparesNothing", 1, 4, JitterFinding::NoJitter, 0},
        SearchCase{"WidestOverlapLate", 26, 28224, JitterFinding::Corrected, -28224},
        SearchCase{"WidestOverlapEarly", 26, -30575, JitterFinding::Corrected, 30575}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OverlapSearch, UnrelatedDataMatchesNowhere) {
  Blocks blocks = MakeBlocks(6, 0);
  blocks.current = StreamSlice(5'000'000, kBlockFrames * kFrame);
  const OverlapMatch match = SearchOverlap(blocks.previous, blocks.current, 6);
  EXPECT_EQ(match.finding, JitterFinding::NotFound);
  EXPECT_EQ(match.offset, 0);
}

TEST(OverlapSearch, AtEqualDistanceTheUpwardCandidateWins) {
  // A pattern of period 8 matches both 4 bytes up and 4 bytes down, but not in place.
  const std::uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::uint8_t> previous(kBlockFrames * kFrame);
  for (std::size_t i = 0; i < previous.size(); ++i) previous[i] = pattern[i % 8];
  std::vector<std::uint8_t> current(kBlockFrames * kFrame);
  const std::size_t shift = previous.size() - 4 * kFrame + 4;  // asked position, 4 bytes late
  for (std::size_t i = 0; i < current.size(); ++i) current[i] = pattern[(shift + i) % 8];
  const OverlapMatch match = SearchOverlap(previous, current, 4);
  EXPECT_EQ(match.finding, JitterFinding::Corrected);
  EXPECT_EQ(match.offset, -4);
}

TEST(OverlapSearch, AShortCurrentBlockStillHoldsItsReference) {
  // The last block of a file can be as short as overlap + 1 frames.
  Blocks blocks = MakeBlocks(4, -8);
  blocks.current.resize(5 * kFrame);
  const OverlapMatch match = SearchOverlap(blocks.previous, blocks.current, 4);
  EXPECT_EQ(match.finding, JitterFinding::Corrected);
  EXPECT_EQ(match.offset, 8);
}

}  // namespace
}  // namespace pelorin
