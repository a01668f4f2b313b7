#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "drive/byte_order.h"
#include "drive/table_of_contents.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"

namespace pelorin::ripper {
namespace {

// A layout from start addresses, all audio unless listed as data.
DiscLayout Layout(const std::vector<std::int32_t>& starts, std::int32_t leadOut, std::vector<int> dataTracks = {}) {
  DiscLayout disc;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    bool data = false;
    for (const int d : dataTracks) data = data || d == number;
    disc.tracks.push_back({.number = number, .start = starts[i], .length = 0, .audio = !data, .copyPermitted = false});
  }
  disc.leadOut = leadOut;
  return disc;
}

struct Case {
  const char* name;
  DiscLayout disc;
  AccurateRipDiscId id;
  const char* path;
};

// Expected values worked from the database's formulas (see accurate_rip_disc_id.h); every
// address here is the table of contents' own, without the 150 frames of the lead-in.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // id1 = (0 + 11413 + 25024 + 45713) + 55220 = 137370 = 0x2189a
      // id2 = (1*1 + 11413*2 + 25024*3 + 45713*4) + 55220*5 = 280751 + 276100 = 556851 = 0x87f33
      // cddb: start seconds from the lead-in 2, 154, 335, 611, digit sums 2+10+11+8 = 31 = 0x1f;
      //       736 s played = 0x2e0; 4 tracks.
      {"four audio tracks", Layout({0, 11413, 25024, 45713}, 55220),
       {.audioTracks = 4, .id1 = 0x0002189a, .id2 = 0x00087f33, .cddb = 0x1f02e004},
       "a/9/8/dBAR-004-0002189a-00087f33-1f02e004.bin"},
      // A first track that does not start at 0 counts at its own address.
      // id1 = 839571 + 232432 = 1072003 = 0x105b83
      // id2 = (20*1 + 27995*2 + ... + 181252*9 = 5521157) + 232432*10 = 7845477 = 0x77b665
      // cddb: digit sums of 2, 375, 735, 985, 1185, 1545, 1877, 2087, 2418 add to 139 = 0x8b;
      //       3099 s = 0xc1b; 9 tracks.
      {"nine tracks, the first at frame 20",
       Layout({20, 27995, 55030, 73782, 88725, 115730, 140640, 156397, 181252}, 232432),
       {.audioTracks = 9, .id1 = 0x00105b83, .id2 = 0x0077b665, .cddb = 0x8b0c1b09},
       "3/8/b/dBAR-009-00105b83-0077b665-8b0c1b09.bin"},
      // Enhanced CD: ten audio tracks, the data session's track 11 at 281585, the disc's
      // lead-out at 333651. The ids take the audio tracks and the disc's own lead-out; the data
      // track counts only in cddb, as its eleventh track.
      // id1 = 1125574 + 333651 = 1459225 = 0x164419
      // id2 = 8517201 + 333651*11 = 12187362 = 0xb9f6e2
      // cddb: digit sums of 2, 170, 539, 843, 1245, 1574, 2024, 2457, 2870, 3299 and 3756 (the
      //       data track) add to 158 = 0x9e; 4448 s = 0x1160; 11 tracks.
      {"enhanced CD, data session after the audio",
       Layout({0, 12617, 40337, 63075, 93260, 117965, 151715, 184190, 215110, 247305, 281585}, 333651, {11}),
       {.audioTracks = 10, .id1 = 0x00164419, .id2 = 0x00b9f6e2, .cddb = 0x9e11600b},
       "9/1/4/dBAR-010-00164419-00b9f6e2-9e11600b.bin"},
      // Mixed mode: track 1 is data, tracks 2 to 29 audio. Positions in id2 count the audio
      // tracks only, so disc track 2 is multiplied by 1.
      // id1 = 5077906 + 261826 = 5339732 = 0x517a54
      // id2 = (66578*1 + 76352*2 + ... + 261524*28 = 87321048) + 261826*29 = 94914002 = 0x5a845d2
      // cddb: the digit sums of all 29 start seconds add to 430, 430 mod 255 = 175 = 0xaf;
      //       3491 s = 0xda3; 29 tracks.
      {"mixed mode, data track first",
       Layout({0,      66578,  76352,  85813,  93610,  103898, 115916, 124593, 134056, 142766,
               151702, 160570, 169275, 178581, 188309, 196561, 206204, 214695, 223536, 225596,
               226234, 232518, 239297, 239781, 244839, 254114, 259916, 261072, 261524},
              261826, {1}),
       {.audioTracks = 28, .id1 = 0x00517a54, .id2 = 0x05a845d2, .cddb = 0xaf0da31d},
       "4/5/a/dBAR-028-00517a54-05a845d2-af0da31d.bin"},
  };
  return cases;
}

TEST(RipperAccurateRipDiscIdTest, KnownLayoutsGiveTheirIdentifiersAndPaths) {
  for (const auto& c : Cases()) {
    const auto id = AccurateRipDiscIdOf(c.disc);
    ASSERT_TRUE(id.has_value()) << c.name;
    EXPECT_EQ(id->audioTracks, c.id.audioTracks) << c.name;
    EXPECT_EQ(id->id1, c.id.id1) << c.name;
    EXPECT_EQ(id->id2, c.id.id2) << c.name;
    EXPECT_EQ(id->cddb, c.id.cddb) << c.name;
    EXPECT_EQ(id->Path(), c.path) << c.name;
  }
}

// The same table as a drive would return it (READ TOC format 0), for the control's own id.
std::string ControlDiscId(const DiscLayout& disc) {
  TableOfContents toc;
  std::uint8_t* reply = toc.GetReplyBuffer(true);
  reply[2] = static_cast<std::uint8_t>(disc.tracks.front().number);  // first track
  reply[3] = static_cast<std::uint8_t>(disc.tracks.back().number);   // last track
  std::size_t at = 4;
  const auto descriptor = [&](std::uint8_t number, bool data, std::int32_t start) {
    reply[at + 1] = data ? 0x14 : 0x10;  // ADR 1, CONTROL: data track bit
    reply[at + 2] = number;
    for (std::uint8_t n = 0; n < 4; ++n) {
      reply[at + 4 + n] = GetByte(static_cast<std::uint32_t>(start), static_cast<std::uint8_t>(3 - n));  // address
    }
    at += 8;
  };
  for (const auto& track : disc.tracks) descriptor(static_cast<std::uint8_t>(track.number), !track.audio, track.start);
  descriptor(0xAA, false, disc.leadOut);  // the lead-out
  return toc.ComputeDiscId();
}

TEST(RipperAccurateRipDiscIdTest, TheCddbPartIsTheDiscIdTheControlReports) {
  for (const auto& c : Cases()) {
    const auto id = AccurateRipDiscIdOf(c.disc);
    ASSERT_TRUE(id.has_value()) << c.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(id->cddb));
    EXPECT_EQ(ControlDiscId(c.disc), hex) << c.name;
  }
}

TEST(RipperAccurateRipDiscIdTest, ADiscWithoutAudioHasNone) {
  EXPECT_FALSE(AccurateRipDiscIdOf(Layout({0}, 20000, {1})).has_value());
  EXPECT_FALSE(AccurateRipDiscIdOf(DiscLayout{}).has_value());
}

TEST(RipperAccurateRipDiscIdTest, ThePathWritesEveryFieldInFullWidth) {
  const AccurateRipDiscId id{.audioTracks = 11, .id1 = 0x0012abcd, .id2 = 0x00ef5678, .cddb = 0x9a0bcd0b};
  EXPECT_EQ(id.Path(), "d/c/b/dBAR-011-0012abcd-00ef5678-9a0bcd0b.bin");
  const AccurateRipDiscId small{.audioTracks = 1, .id1 = 0x7, .id2 = 0x0, .cddb = 0x1};
  EXPECT_EQ(small.Path(), "7/0/0/dBAR-001-00000007-00000000-00000001.bin");
}

}  // namespace
}  // namespace pelorin::ripper
