#include "ripper/musicbrainz/musicbrainz_disc_id.h"

#include <discid/discid.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace pelorin::ripper {
namespace {

// libdiscid computes the identifier from the same three inputs; it is the reference.
std::string OracleId(const MusicBrainzToc& toc) {
  std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
  int offsets[100] = {};
  for (int i = 0; i <= toc.lastTrack; ++i) offsets[i] = toc.offsets[static_cast<std::size_t>(i)];
  if (discid_put(disc.get(), toc.firstTrack, toc.lastTrack, offsets) == 0) return "refused: " + std::string(discid_get_error_msg(disc.get()));
  return discid_get_id(disc.get());
}

DiscLayout Audio(const std::vector<std::int32_t>& lengths, int first = 1) {
  DiscLayout disc;
  std::int32_t start = 0;
  int number = first;
  for (const auto length : lengths) {
    disc.tracks.push_back({.number = number++, .start = start, .length = length, .audio = true, .copyPermitted = false});
    start += length;
  }
  disc.leadOut = start;
  return disc;
}

// Every one of the 100 offsets in use.
DiscLayout NinetyNineTracks() {
  std::vector<std::int32_t> lengths;
  for (std::int32_t i = 0; i < 99; ++i) lengths.push_back(300 + i);
  return Audio(lengths);
}

TEST(RipperMusicBrainzDiscIdTest, AgreesWithLibdiscid) {
  DiscLayout hiddenFirst = Audio({15000, 20000, 1});
  for (auto& t : hiddenFirst.tracks) t.start += 150;
  hiddenFirst.leadOut += 150;
  const DiscLayout layouts[] = {
      Audio({3150, 2625, 3825, 2250, 3375}),
      Audio({333000}),
      Audio({13500, 9000, 6000}),
      hiddenFirst,
      NinetyNineTracks(),
      Audio({13500, 9000, 6000}, 4),
  };
  for (const auto& disc : layouts) {
    const auto toc = MusicBrainzTocOf(disc);
    ASSERT_TRUE(toc);
    const std::string id = MusicBrainzDiscId(*toc);
    EXPECT_EQ(id.size(), 28u);
    EXPECT_EQ(id, OracleId(*toc)) << disc.tracks.size() << " tracks";
  }
}

// Tracks 4 to 6 of a longer disc: the offsets sit at their numbers and 1 to 3 stay 0.
TEST(RipperMusicBrainzDiscIdTest, ADiscNumberedFromFourKeepsItsNumbers) {
  const auto toc = MusicBrainzTocOf(Audio({100, 75, 50}, 4));
  ASSERT_TRUE(toc);
  EXPECT_EQ(toc->firstTrack, 4);
  EXPECT_EQ(toc->lastTrack, 6);
  std::array<std::int32_t, 100> offsets{};
  offsets[0] = 225 + 150;
  offsets[4] = 150;
  offsets[5] = 100 + 150;
  offsets[6] = 175 + 150;
  EXPECT_EQ(toc->offsets, offsets);
  EXPECT_EQ(MusicBrainzDiscId(*toc), OracleId(*toc));
}

TEST(RipperMusicBrainzDiscIdTest, AnEnhancedCdEndsItsAudio11400FramesBeforeTheDataTrack) {
  DiscLayout disc = Audio({13500, 9000, 6000});
  const std::int32_t dataStart = 28500 + 11400;
  disc.tracks.push_back({.number = 4, .start = dataStart, .length = 12000, .audio = false, .copyPermitted = false});
  disc.leadOut = dataStart + 12000;
  const auto toc = MusicBrainzTocOf(disc);
  ASSERT_TRUE(toc);
  EXPECT_EQ(toc->firstTrack, 1);
  EXPECT_EQ(toc->lastTrack, 3);
  EXPECT_EQ(toc->offsets[0], 28500 + 150);
  EXPECT_EQ(toc->offsets[1], 150);
  EXPECT_EQ(toc->offsets[3], 22500 + 150);
  EXPECT_EQ(toc->offsets[4], 0);
  // The identifier is that of the audio session alone.
  EXPECT_EQ(MusicBrainzDiscId(*toc), MusicBrainzDiscId(*MusicBrainzTocOf(Audio({13500, 9000, 6000}))));
  EXPECT_EQ(MusicBrainzDiscId(*toc), OracleId(*toc));
}

TEST(RipperMusicBrainzDiscIdTest, ADataTrackWithoutTheSessionGapEndsTheAudioWhereItStarts) {
  DiscLayout disc = Audio({500, 400});
  disc.tracks.push_back({.number = 3, .start = 900, .length = 300, .audio = false, .copyPermitted = false});
  disc.leadOut = 1200;
  const auto toc = MusicBrainzTocOf(disc);
  ASSERT_TRUE(toc);
  EXPECT_EQ(toc->lastTrack, 2);
  EXPECT_EQ(toc->offsets[0], 900 + 150);
  EXPECT_EQ(MusicBrainzDiscId(*toc), OracleId(*toc));
}

TEST(RipperMusicBrainzDiscIdTest, ALeadingDataTrackStaysAndADiscWithoutAudioHasNone) {
  DiscLayout mixed = Audio({20000, 5000});
  mixed.tracks[0].audio = false;
  const auto toc = MusicBrainzTocOf(mixed);
  ASSERT_TRUE(toc);
  EXPECT_EQ(toc->firstTrack, 1);
  EXPECT_EQ(toc->lastTrack, 2);
  EXPECT_EQ(toc->offsets[0], 25150);
  EXPECT_EQ(MusicBrainzDiscId(*toc), OracleId(*toc));

  DiscLayout data = Audio({20000});
  data.tracks[0].audio = false;
  EXPECT_FALSE(MusicBrainzTocOf(data));
}

}  // namespace
}  // namespace pelorin::ripper
