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

// A stream that is silent in [silentFrom, silentTo) and noise elsewhere.
struct Stream {
  std::int64_t silentFrom = 0;
  std::int64_t silentTo = 0;

  std::vector<std::uint8_t> Slice(std::int64_t first, std::int64_t length) const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::int64_t i = 0; i < length; ++i) {
      const std::int64_t at = first + i;
      bytes[static_cast<std::size_t>(i)] = at >= silentFrom && at < silentTo ? 0 : StreamByte(at);
    }
    return bytes;
  }
};

constexpr std::int64_t kOutputEnd = 100 * kFrame;

// The output ends at kOutputEnd; the block was asked to start overlapFrames before it and its
// data begins lateBytes later than asked. Both exactly sized, so that a read past either end
// is caught by the address sanitizer.
OverlapMatch Search(const Stream& stream, std::int32_t overlapFrames, std::int64_t lateBytes,
                    std::int32_t expectedLate = 0) {
  const std::int64_t asked = kOutputEnd - overlapFrames * kFrame;
  const auto previous = stream.Slice(kOutputEnd - kBlockFrames * kFrame, kBlockFrames * kFrame);
  const auto current = stream.Slice(asked + lateBytes, kBlockFrames * kFrame);
  return SearchOverlap(previous, current,
                       {overlapFrames * kFrame, expectedLate, static_cast<std::int32_t>(overlapFrames * kFrame)});
}

struct SearchCase {
  std::int32_t overlapFrames;
  std::int64_t lateBytes;
  JitterFinding finding;
};

class OverlapSearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(OverlapSearchCases, FindsTheShiftToTheSample) {
  const auto& c = GetParam();
  const OverlapMatch match = Search({}, c.overlapFrames, c.lateBytes);
  EXPECT_EQ(match.finding, c.finding);
  EXPECT_EQ(match.lateBytes, c.finding == JitterFinding::Shifted ? c.lateBytes : 0);
}

std::vector<SearchCase> WithinReach() {
  std::vector<SearchCase> cases;
  for (const std::int32_t overlap : {1, 2, 4, 10, 26}) {
    cases.push_back({overlap, 0, JitterFinding::Aligned});
    for (const std::int64_t shift : {4, 8, 40, 588, 1176}) {
      cases.push_back({overlap, shift, JitterFinding::Shifted});
      cases.push_back({overlap, -shift, JitterFinding::Shifted});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(WithinReach, OverlapSearchCases, ::testing::ValuesIn(WithinReach()));

INSTANTIATE_TEST_SUITE_P(
    Limits, OverlapSearchCases,
    ::testing::Values(
        // Late: the block must still share kMinMatchBytes with the output.
        SearchCase{1, 1176, JitterFinding::Shifted}, SearchCase{1, 1180, JitterFinding::NotFound},
        SearchCase{4, 4 * kFrame - 1176, JitterFinding::Shifted}, SearchCase{4, 4 * kFrame - 1172, JitterFinding::NotFound},
        // Early: no farther than the overlap reaches.
        SearchCase{4, -4 * kFrame, JitterFinding::Shifted}, SearchCase{4, -4 * kFrame - 4, JitterFinding::NotFound},
        // With 26 of 27 frames re-read, a block early by a frame would add nothing.
        SearchCase{26, -kFrame + 4, JitterFinding::Shifted}, SearchCase{26, -kFrame, JitterFinding::NotFound},
        // Drives slip in whole samples; a byte's slip is no place at all.
        SearchCase{4, 1, JitterFinding::NotFound}, SearchCase{4, -2, JitterFinding::NotFound}));

TEST(OverlapSearch, NothingToCompareWithoutAnOverlap) {
  EXPECT_EQ(Search({}, 0, 4).finding, JitterFinding::Uncompared);
}

TEST(OverlapSearch, UnrelatedDataMatchesNowhere) {
  const auto previous = Stream{}.Slice(0, kBlockFrames * kFrame);
  const auto current = Stream{}.Slice(5'000'000, kBlockFrames * kFrame);
  EXPECT_EQ(SearchOverlap(previous, current, {6 * kFrame, 0, 6 * kFrame}).finding, JitterFinding::NotFound);
}

TEST(OverlapSearch, SearchesAroundWhereTheDriveDeliveredBefore) {
  // A drive that stays 3000 bytes late is out of a 1-frame overlap's reach from where the
  // block was asked for, but within it from where the drive delivered the block before.
  const Stream stream;
  const std::int64_t lag = kFrame + 3000;
  const auto previous = stream.Slice(kOutputEnd - kBlockFrames * kFrame, kBlockFrames * kFrame);
  const auto current = stream.Slice(kOutputEnd - lag + 3008, kBlockFrames * kFrame);
  const auto reach = static_cast<std::int32_t>(kFrame);
  EXPECT_EQ(SearchOverlap(previous, current, {lag, 0, reach}).finding, JitterFinding::NotFound);
  const OverlapMatch match = SearchOverlap(previous, current, {lag, 3000, reach});
  EXPECT_EQ(match.finding, JitterFinding::Shifted);
  EXPECT_EQ(match.lateBytes, 3008);
}

struct SilenceCase {
  const char* name;
  Stream stream;
  std::int64_t lateBytes;
  JitterFinding finding;
  bool expectedFits;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class SilentOverlaps : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilentOverlaps, AreNeverPlacedByAGuess) {
  const auto& c = GetParam();
  const OverlapMatch match = Search(c.stream, 4, c.lateBytes);
  EXPECT_EQ(match.finding, c.finding);
  EXPECT_EQ(match.expectedFits, c.expectedFits);
  if (c.finding == JitterFinding::Shifted) {
    EXPECT_EQ(match.lateBytes, c.lateBytes);
  }
}

// The overlap spans [96, 100) frames of the stream and the block reaches to frame 123.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilentOverlaps,
    ::testing::Values(
        // Silence in the overlap and beyond: every place fits.
        SilenceCase{"AllSilent", {0, 200 * kFrame}, 0, JitterFinding::Ambiguous, true},
        SilenceCase{"AllSilentAndSlipped", {0, 200 * kFrame}, 8, JitterFinding::Ambiguous, true},
        // Silence in the overlap, music after it: the overlap cannot tell where the music begins.
        SilenceCase{"SilentOverlapThenMusic", {50 * kFrame, 101 * kFrame}, 8, JitterFinding::Ambiguous, true},
        // Silence that ends inside the overlap: the music in it places the block.
        SilenceCase{"SilenceEndingInTheOverlap", {50 * kFrame, 98 * kFrame}, 8, JitterFinding::Shifted, false},
        SilenceCase{"SilenceBeginningInTheOverlap", {98 * kFrame, 200 * kFrame}, -40, JitterFinding::Shifted, false},
        // A few samples of music at the overlap's start are enough.
        SilenceCase{"MusicOnlyAtTheOverlapsStart", {96 * kFrame + 16, 200 * kFrame}, 4, JitterFinding::Shifted, false},
        SilenceCase{"MusicOnlyAtTheOverlapsStartAligned", {96 * kFrame + 16, 200 * kFrame}, 0, JitterFinding::Aligned,
                    false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OverlapSearch, ARepeatingPatternIsAmbiguous) {
  // Period 8: fits 8 bytes either way as well as in place.
  std::vector<std::uint8_t> previous(kBlockFrames * kFrame);
  for (std::size_t i = 0; i < previous.size(); ++i) previous[i] = static_cast<std::uint8_t>(1 + i % 8);
  std::vector<std::uint8_t> current(previous.begin() + static_cast<std::ptrdiff_t>(23 * kFrame), previous.end());
  current.resize(kBlockFrames * kFrame);
  for (std::size_t i = 4 * kFrame; i < current.size(); ++i) current[i] = static_cast<std::uint8_t>(1 + i % 8);
  const OverlapMatch match = SearchOverlap(previous, current, {4 * kFrame, 0, 4 * kFrame});
  EXPECT_EQ(match.finding, JitterFinding::Ambiguous);
  EXPECT_TRUE(match.expectedFits);
}

TEST(OverlapSearch, AShortBlockAndAShortOutputAreReadOnlyWithin) {
  // The last block of a file can be as short as overlap + 1 frames, and a file's first block
  // as short as that too.
  const Stream stream;
  const auto previous = stream.Slice(kOutputEnd - 5 * kFrame, 5 * kFrame);
  const auto current = stream.Slice(kOutputEnd - 4 * kFrame - 8, 5 * kFrame);
  const OverlapMatch match = SearchOverlap(previous, current, {4 * kFrame, 0, 4 * kFrame});
  EXPECT_EQ(match.finding, JitterFinding::Shifted);
  EXPECT_EQ(match.lateBytes, -8);
}

}  // namespace
}  // namespace pelorin
