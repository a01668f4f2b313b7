/*
 * Checks how the bytes of an answer become pressings. An answer is a row of pressings, each a
 * 13-byte header with the track count and three ids, followed by 9 bytes for each track, and every
 * header has to match the disc asked for. Accepted answers are compared by their fields or their
 * number of pressings, refused ones by the exact text of the reason. Chunk and Joined build most
 * of the input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_answer.h"
#include "ripper/accuraterip/accurate_rip_response.h"

namespace pelorin::ripper {
namespace {

using testing::Chunk;
using testing::Joined;

const AccurateRipDiscId kDisc{.audioTracks = 2, .id1 = 0x0012abcd, .id2 = 0x00ef5678, .cddb = 0x9a0bcd0b};

TEST(RipperAccurateRipResponseTest, ReadsEveryPressingLittleEndian) {
  // Written out by hand rather than by the builder: a count of 2, the three ids, then two
  // entries of confidence, checksum and frame-450 checksum, all least significant byte first.
  std::vector<std::uint8_t> bytes = {
      0x02, 0xcd, 0xab, 0x12, 0x00, 0x78, 0x56, 0xef, 0x00, 0x0b, 0xcd, 0x0b, 0x9a,  // header
      0x0c, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05,                          // track 1
      0xff, 0xdd, 0xcc, 0xbb, 0xaa, 0x00, 0x00, 0x00, 0x80,                          // track 2
  };
  // The last entry is all zeros, and the parser keeps it as an entry of confidence 0 instead of
  // dropping it.
  const auto second = Chunk(kDisc, {{.confidence = 3, .crc = 0xdeadbeef, .crc450 = 1}, {.confidence = 0, .crc = 0, .crc450 = 0}});
  bytes.insert(bytes.end(), second.begin(), second.end());

  const auto response = ParseAccurateRipResponse(bytes, kDisc);
  ASSERT_TRUE(response.Ok()) << response.Error();
  ASSERT_EQ(response->pressings.size(), 2u);
  const auto& first = response->pressings[0];
  EXPECT_EQ(first.id1, 0x0012abcdu);
  EXPECT_EQ(first.id2, 0x00ef5678u);
  EXPECT_EQ(first.cddb, 0x9a0bcd0bu);
  ASSERT_EQ(first.tracks.size(), 2u);
  EXPECT_EQ(first.tracks[0].confidence, 12);
  EXPECT_EQ(first.tracks[0].crc, 0x01020304u);
  EXPECT_EQ(first.tracks[0].crc450, 0x05060708u);
  // The top of the byte's range; a signed byte would give -1 here.
  EXPECT_EQ(first.tracks[1].confidence, 255);
  EXPECT_EQ(first.tracks[1].crc, 0xaabbccddu);
  EXPECT_EQ(first.tracks[1].crc450, 0x80000000u);
  EXPECT_EQ(response->pressings[1].tracks[0].crc, 0xdeadbeefu);
  EXPECT_EQ(response->pressings[1].tracks[1].confidence, 0);
}

TEST(RipperAccurateRipResponseTest, AsManyFullPressingsAsFitUnderTheCapAreRead) {
  AccurateRipDiscId disc = kDisc;
  disc.audioTracks = 99;
  const auto chunk = Chunk(disc, std::vector<AccurateRipTrackEntry>(99, {.confidence = 1, .crc = 2, .crc450 = 3}));
  // A pressing of 99 tracks is 13 + 99 * 9 = 904 bytes, so 289 fit in 262144, rounding down.
  const std::size_t fit = kMaxAccurateRipResponseBytes / chunk.size();
  const auto bytes = Joined(std::vector<std::vector<std::uint8_t>>(fit, chunk));
  const auto response = ParseAccurateRipResponse(bytes, disc);
  ASSERT_TRUE(response.Ok()) << response.Error();
  EXPECT_EQ(response->pressings.size(), fit);
  // Guards the cap itself: a lower one would shrink fit and still pass the count above.
  EXPECT_GE(fit, 256u);
}

TEST(RipperAccurateRipResponseTest, RefusesWhatIsNotWholePressingsOfThisDisc) {
  const std::vector<AccurateRipTrackEntry> two = {{.confidence = 5, .crc = 1, .crc450 = 2},
                                                  {.confidence = 5, .crc = 3, .crc450 = 4}};
  const auto good = Chunk(kDisc, two);
  // Works on its own copy, so good stays whole for the later cases. A cut at 27 bytes falls five
  // bytes into the second entry, which starts at 22.
  const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  };
  AccurateRipDiscId otherId2 = kDisc;
  otherId2.id2 ^= 1;
  AccurateRipDiscId otherCddb = kDisc;
  otherCddb.cddb = 0x9a0bcd0c;
  // Answer and expected identifier agree on 0 tracks in this case, so the refusal comes from the
  // identifier and not from a mismatch.
  AccurateRipDiscId noTracks = kDisc;
  noTracks.audioTracks = 0;
  // The reasons show the order of the checks. Zeros one byte over the cap are refused for their
  // size, not for their header. The 40 bytes of 0x5a claim 90 tracks, which would need 823 bytes,
  // yet the identity is compared first, so they count as another disc and not as a cut pressing.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    AccurateRipDiscId expected;
    std::string reason;
  } const cases[] = {
      {"empty", {}, kDisc, "the answer is empty"},
      {"shorter than a header", cut(good, 5), kDisc, "the answer is 5 bytes, too short for a pressing"},
      {"cut inside the entries", cut(good, 27), kDisc, "the answer ends inside pressing 1 (27 of its 31 bytes)"},
      {"second pressing cut", cut(Joined({good, good}), 51), kDisc,
       "the answer ends inside pressing 2 (20 of its 31 bytes)"},
      {"a few bytes after the last pressing", Joined({good, {0, 0, 0}}), kDisc,
       "after pressing 1 the answer has 3 bytes more, too few for another"},
      {"garbage after the last pressing", Joined({good, std::vector<std::uint8_t>(40, 0x5a)}), kDisc,
       "pressing 2 is for another disc (090-5a5a5a5a-5a5a5a5a-5a5a5a5a)"},
      {"one track fewer", Chunk(kDisc, {two[0]}), kDisc, "pressing 1 is for another disc (001-0012abcd-00ef5678-9a0bcd0b)"},
      {"another id2 in the second pressing", Joined({good, Chunk(otherId2, two)}), kDisc,
       "pressing 2 is for another disc (002-0012abcd-00ef5679-9a0bcd0b)"},
      {"another cddb", Chunk(otherCddb, two), kDisc, "pressing 1 is for another disc (002-0012abcd-00ef5678-9a0bcd0c)"},
      {"larger than the cap", std::vector<std::uint8_t>(kMaxAccurateRipResponseBytes + 1, 0), kDisc,
       "the answer is larger than 262144 bytes"},
      {"an identifier of no tracks", Chunk(noTracks, {}), noTracks, "no disc has 0 audio tracks"},
  };
  for (const auto& c : cases) {
    const auto response = ParseAccurateRipResponse(c.bytes, c.expected);
    EXPECT_FALSE(response.Ok()) << c.name;
    EXPECT_EQ(response.Error(), c.reason) << c.name;
  }
}

}  // namespace
}  // namespace pelorin::ripper
