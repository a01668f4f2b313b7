#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/output/crc32.h"
#include "ripper/output/track_checksums.h"

namespace pelorin::ripper {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> Samples(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t w : words) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
  }
  return bytes;
}

TEST(RipperCrc32Test, MatchesTheCheckValuesOfTheCommonCrc) {
  struct Case {
    std::string_view text;
    std::uint32_t crc;
  } const cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& c : cases) {
    Crc32 crc;
    crc.Add(Bytes(c.text));
    EXPECT_EQ(crc.Value(), c.crc) << c.text;
  }
  Crc32 split;
  split.Add(Bytes("1234"));
  split.Add({});
  split.Add(Bytes("56789"));
  EXPECT_EQ(split.Value(), 0xCBF43926u);
}

// Every length around the 16- and 64-byte steps the folding works in, from every alignment, and
// a frame and a slot of the pipeline, each joined onto a CRC already begun: the same as zlib's.
TEST(RipperCrc32Test, FoldingAgreesWithZlibAtEveryLengthAndAlignment) {
  std::vector<std::uint8_t> bytes(4 * 2352 + 64);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (const std::size_t n : {2351u, 2352u, 2353u, 4 * 2352u}) lengths.push_back(n);
  for (const std::size_t length : lengths) {
    for (std::size_t at = 0; at < 16; ++at) {
      for (const std::uint32_t before : {0u, 0xCBF43926u}) {
        const auto expected = static_cast<std::uint32_t>(
            crc32_z(before, length == 0 ? reinterpret_cast<const Bytef*>("") : bytes.data() + at, length));
        ASSERT_EQ(Crc32Of(before, bytes.data() + at, length), expected) << length << " bytes from " << at;
      }
    }
  }
}

// A first track of 2942 samples: only samples 2940, 2941 and 2942 count, each multiplied by
// its own index. Sample 2939, the last one skipped, carries a value that would show.
TEST(RipperAccurateRipTest, TheFirstTrackCountsFromSample2940) {
  std::vector<std::uint32_t> words(2942, 0);
  words[2938] = 0x11111111u;  // i = 2939: skipped
  words[2939] = 1;            // i = 2940
  words[2940] = 2;            // i = 2941
  words[2941] = 0xFFFFFFFFu;  // i = 2942
  AccurateRip ar(2942, true, false);
  ar.Add(Samples(words));
  // v1: 2940 + 2 * 2941 + (2^32 - 1) * 2942 = 8822 - 2942 (mod 2^32) = 5880.
  EXPECT_EQ(ar.V1(), 5880u);
  // v2: the first two products fit 32 bits (2940 + 5882); (2^32 - 1) * 2942 has high word 2941
  // and low word 2^32 - 2942, which add to 2^32 - 1. Total 8822 - 1 = 8821.
  EXPECT_EQ(ar.V2(), 8821u);
}

// The last track of 2943 samples keeps only samples 1 to 3.
TEST(RipperAccurateRipTest, TheLastTrackLeavesOutItsLast2940Samples) {
  std::vector<std::uint32_t> words(2943, 0x7FFFFFFFu);
  words[0] = 5;
  words[1] = 6;
  words[2] = 0x80000000u;
  AccurateRip ar(2943, false, true);
  ar.Add(Samples(words));
  // v1: 5 + 12 + 3 * 2^31 = 17 + 2^31 (mod 2^32).
  EXPECT_EQ(ar.V1(), 17u + 0x80000000u);
  // v2: 3 * 2^31 = 0x1_8000_0000: low 0x80000000 + high 1.
  EXPECT_EQ(ar.V2(), 17u + 0x80000000u + 1u);
}

TEST(RipperAccurateRipTest, AMiddleTrackCountsEverySampleAndSplitsDoNotMatter) {
  const std::vector<std::uint32_t> words{0x00020001u, 0xFFFF0000u, 0x0000FFFFu, 0x12345678u, 9u};
  std::uint32_t v1 = 0;
  std::uint32_t v2 = 0;
  for (std::uint32_t i = 1; i <= words.size(); ++i) {
    const std::uint64_t p = std::uint64_t{words[i - 1]} * i;
    v1 += static_cast<std::uint32_t>(p);
    v2 += static_cast<std::uint32_t>(p) + static_cast<std::uint32_t>(p >> 32);
  }
  const auto bytes = Samples(words);
  AccurateRip whole(5, false, false);
  whole.Add(bytes);
  EXPECT_EQ(whole.V1(), v1);
  EXPECT_EQ(whole.V2(), v2);
  // Pieces that cut samples apart.
  AccurateRip pieces(5, false, false);
  pieces.Add(std::span(bytes).subspan(0, 3));
  pieces.Add(std::span(bytes).subspan(3, 10));
  pieces.Add(std::span(bytes).subspan(13));
  EXPECT_EQ(pieces.V1(), v1);
  EXPECT_EQ(pieces.V2(), v2);
  // The left channel is the low half: bytes 01 00 02 00 are the word 0x00020001.
  AccurateRip one(1, false, false);
  one.Add(std::span(bytes).subspan(0, 4));
  EXPECT_EQ(one.V1(), 0x00020001u);
}

TEST(RipperAccurateRipTest, ATrackThatIsBothFirstAndLastSkipsBothEnds) {
  // 5881 samples: the window runs from i = 2940 to i = 5881 - 2940 = 2941.
  const std::uint32_t n = 5881;
  std::vector<std::uint32_t> words(n, 1);
  AccurateRip ar(n, true, true);
  ar.Add(Samples(words));
  EXPECT_EQ(ar.V1(), 2940u + 2941u);
  AccurateRip tiny(100, true, true);
  tiny.Add(Samples(std::vector<std::uint32_t>(100, 7)));
  EXPECT_EQ(tiny.V1(), 0u);
  EXPECT_EQ(tiny.V2(), 0u);
}

// The sums as their definition gives them, one sample at a time.
std::pair<std::uint32_t, std::uint32_t> DefinedSums(const std::vector<std::uint32_t>& words, bool first, bool last) {
  const auto n = static_cast<std::uint32_t>(words.size());
  const std::uint32_t from = first ? 2940 : 1;
  const std::uint32_t to = !last ? n : n > 2940 ? n - 2940 : 0;
  std::uint32_t v1 = 0;
  std::uint32_t v2 = 0;
  for (std::uint32_t i = 1; i <= n; ++i) {
    if (i < from || i > to) continue;
    const std::uint64_t p = std::uint64_t{words[i - 1]} * i;
    v1 += static_cast<std::uint32_t>(p);
    v2 += static_cast<std::uint32_t>(p) + static_cast<std::uint32_t>(p >> 32);
  }
  return {v1, v2};
}

TEST(RipperAccurateRipTest, EveryWayOfCuttingTheAudioGivesTheSumsOfTheDefinition) {
  // Three frames more than both skips together, and three bytes of a sample more.
  std::vector<std::uint32_t> words(2 * 2940 + 3 * 588 + 1);
  std::uint32_t x = 99;
  for (auto& w : words) {
    x = x * 1664525u + 1013904223u;
    w = x;
  }
  const auto bytes = Samples(words);
  struct Window {
    bool first;
    bool last;
  } const windows[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  // Pieces of a byte, of a sample and a bit, of a frame, of a read of 27 frames and two bytes, and all at once.
  const std::size_t pieces[] = {1, 5, 2352, 27 * 2352 + 2, bytes.size()};
  for (const Window w : windows) {
    const auto [v1, v2] = DefinedSums(words, w.first, w.last);
    for (const std::size_t piece : pieces) {
      SCOPED_TRACE(::testing::Message() << "first " << w.first << ", last " << w.last << ", pieces of " << piece);
      AccurateRip ar(static_cast<std::uint32_t>(words.size()), w.first, w.last);
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        ar.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        ar.Add({});
      }
      EXPECT_EQ(ar.V1(), v1);
      EXPECT_EQ(ar.V2(), v2);
    }
  }
}

// However the audio is cut, the file's CRC is that of its bytes, each whole frame has the CRC of
// its own bytes, and the peak is the loudest sample, -32768 counting as full scale.
TEST(RipperTrackChecksumsTest, FrameCrcsFileCrcAndPeakAgreeWithTheBytesForAnyCut) {
  std::vector<std::uint32_t> words(3 * 588 + 100);
  std::uint32_t x = 7;
  for (auto& w : words) {
    x = x * 1664525u + 1013904223u;
    w = x & 0x0FFF0FFFu;  // quiet: peaks below 4096
  }
  words[700] = 0x00008000u;  // left channel at -32768 in the second frame
  const auto bytes = Samples(words);
  PlannedFile file{.number = 1, .start = 0, .end = 4};
  Crc32 whole;
  whole.Add(bytes);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{2352}, std::size_t{5000}, bytes.size()}) {
    SCOPED_TRACE(piece);
    TrackChecksums sums(file);
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      sums.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    }
    EXPECT_EQ(sums.Crc(), whole.Value());
    EXPECT_EQ(sums.Bytes(), bytes.size());
    ASSERT_EQ(sums.FrameCrcs().size(), 3u);
    for (std::size_t f = 0; f < 3; ++f) {
      Crc32 frame;
      frame.Add(std::span(bytes).subspan(f * 2352, 2352));
      EXPECT_EQ(sums.FrameCrcs()[f], frame.Value()) << "frame " << f;
    }
    EXPECT_EQ(sums.Peak(), 32768);
  }
}

}  // namespace
}  // namespace pelorin::ripper
