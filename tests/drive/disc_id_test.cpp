#include <discid/discid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "drive/table_of_contents.h"
#include "toc_builder.h"

namespace pelorin {
namespace {

struct DiscIdDeleter {
  void operator()(DiscId* disc) const { discid_free(disc); }
};

// The reference identifier for a disc whose tracks are numbered from 1.
std::string ReferenceDiscId(const std::vector<test::TocTrack>& tracks, std::int32_t leadOut) {
  std::unique_ptr<DiscId, DiscIdDeleter> disc(discid_new());
  int offsets[100] = {};
  offsets[0] = leadOut + 150;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    offsets[i + 1] = tracks[i].start + 150;
  }
  if (discid_put(disc.get(), 1, static_cast<int>(tracks.size()), offsets) == 0) {
    ADD_FAILURE() << "the reference refused the disc";
    return "";
  }
  return discid_get_freedb_id(disc.get());
}

// We write upper case without leading zeros; the reference writes eight lower-case digits.
std::string Normalised(std::string id) {
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto firstSignificant = id.find_first_not_of('0');
  return firstSignificant == std::string::npos ? "0" : id.substr(firstSignificant);
}

std::vector<test::TocTrack> EvenlySpaced(std::int32_t count, std::int32_t firstStart, std::int32_t spacing) {
  std::vector<test::TocTrack> tracks;
  for (std::int32_t i = 0; i < count; ++i) {
    // Irregular lengths, so that digit sums differ from track to track.
    tracks.push_back({firstStart + i * spacing + (i * i * 37) % 1000});
  }
  return tracks;
}

struct ReferenceCase {
  const char* name;
  std::vector<test::TocTrack> tracks;
  std::int32_t leadOut;
  std::uint8_t first = 1;
};

TEST(DiscIdTest, AgreesWithTheReference) {
  const std::vector<ReferenceCase> cases = {
      {"one track", {{0}}, 150000},
      {"one track after a pregap", {{182}}, 243567},
      {"twelve tracks", EvenlySpaced(12, 0, 21000), 260000},
      {"ninety-nine tracks", EvenlySpaced(99, 33, 3300), 99 * 3300 + 2000},
      {"very short", {{0}, {80}}, 160},
      {"shorter than the lead-in", {{0}}, 100},
      {"eighty minutes", EvenlySpaced(20, 0, 17900), 359999},
      // The reference accepts nothing past 90 minutes from the lead-in.
      {"ninety minutes", EvenlySpaced(30, 0, 13400), 404850},
      {"top byte below 10h", {{0}, {1}}, 2},
      // The identifier counts the tracks and never reads their numbers, so a disc numbered from 4
      // has the identifier the reference gives the same disc numbered from 1 (the reference's own
      // answer for a first track above 1 counts from 1 regardless).
      {"numbered 4 to 6", {{0}, {22500}, {40000}}, 60000, 4},
      {"numbered 50 to 99", EvenlySpaced(50, 150, 5000), 50 * 5000 + 3000, 50},
  };
  for (const ReferenceCase& c : cases) {
    const TableOfContents toc = test::MakeToc(c.tracks, c.leadOut, c.first);
    EXPECT_EQ(Normalised(toc.ComputeDiscId()), Normalised(ReferenceDiscId(c.tracks, c.leadOut))) << c.name;
  }
}

TEST(DiscIdTest, KnownIdentifiers) {
  struct Case {
    const char* name;
    std::vector<test::TocTrack> tracks;
    std::int32_t leadOut;
    std::uint8_t first;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"one track, 2000 seconds", {{0}}, 150000, 1, "207D001"},
      {"three tracks", {{0}, {18000}, {36000}}, 54000, 1, "1802D003"},
      // Numbered 3 to 5, the lead-out after track 5. Digit sums of 2, 302 and 602 seconds give 15;
      // 900 seconds is 384h; three tracks.
      {"first track numbered 3", {{0}, {22500}, {45000}}, 67500, 3, "F038403"},
      // 65536 seconds no longer fit the playing-time field and spill into the digit-sum byte.
      {"lead-out after 18 hours", {{0}}, 65536 * 75, 1, "3000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::MakeToc(c.tracks, c.leadOut, c.first).ComputeDiscId(), c.expected) << c.name;
  }
}

TEST(DiscIdTest, EmptyTableCountsOneTrackAtTheLeadIn) {
  EXPECT_EQ(TableOfContents().ComputeDiscId(), "2000001");
}

TEST(DiscIdTest, MalformedHeadersReadNothingOutsideTheArea) {
  TableOfContents claimsAllTracks;
  std::uint8_t* area = claimsAllTracks.GetReplyBuffer(true);
  area[2] = 1;
  area[3] = 255;
  // 255 tracks at frame 0, each with digit sum 2: 510 mod 255 = 0; no playing time.
  EXPECT_EQ(claimsAllTracks.ComputeDiscId(), "FF");

  TableOfContents firstAboveLast;
  area = firstAboveLast.GetReplyBuffer(true);
  area[2] = 5;
  area[3] = 2;
  // A count of -2 in a 32-bit identifier: the arithmetic is kept, only the reads are bounded.
  EXPECT_EQ(firstAboveLast.ComputeDiscId(), "FFFFFFFE");
}

}  // namespace
}  // namespace pelorin
