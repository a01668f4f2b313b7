// Tables of contents that no disc has, as a faulty drive may report them: every address is a
// 32-bit number of the drive's choosing. The tool plans nothing and computes no identifier from
// them rather than wrapping around.
#include <gtest/gtest.h>

#include <cstdint>

#include "ripper/musicbrainz/musicbrainz_disc_id.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {
namespace {

DiscLayout OneTrack(std::int32_t start, std::int32_t length, std::int32_t leadOut) {
  DiscLayout disc;
  disc.tracks = {{.number = 1, .start = start, .length = length, .audio = true, .copyPermitted = false}};
  disc.leadOut = leadOut;
  return disc;
}

TEST(RipperGarbledTocTest, AddressesPastTheLastOffsetGiveNoMusicBrainzId) {
  struct Case {
    const char* name;
    DiscLayout disc;
  };
  DiscLayout dataAtTheBottom = OneTrack(0, 100, 200);
  dataAtTheBottom.tracks.push_back({.number = 2, .start = INT32_MIN, .length = 5, .audio = false, .copyPermitted = false});
  const Case cases[] = {
      {"lead-out at the largest address", OneTrack(0, 100, INT32_MAX)},
      {"track at the largest address", OneTrack(INT32_MAX, 0, INT32_MAX)},
      {"track before the first offset", OneTrack(-151, 100, 200)},
      {"negative lead-out", OneTrack(0, 100, INT32_MIN)},
      {"data track at the smallest address", dataAtTheBottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MusicBrainzTocOf(c.disc).has_value());
  }
  // The last lead-out whose offset still fits.
  const auto edge = MusicBrainzTocOf(OneTrack(0, 100, INT32_MAX - 150));
  ASSERT_TRUE(edge.has_value());
  EXPECT_EQ(edge->offsets[0], INT32_MAX);
}

TEST(RipperGarbledTocTest, TracksThatRunPastTheDiscOrAWavFileAreNotPlanned) {
  RipRequest request;
  request.outDir = "/music";
  request.tracks = {1};
  struct Case {
    const char* name;
    DiscLayout disc;
    const char* error;
  } const cases[] = {
      {"track ending past the largest address", OneTrack(INT32_MAX - 10, 100, INT32_MAX),
       "tracks: track 1 runs past the lead-out at frame 2147483647"},
      {"track ending past the lead-out", OneTrack(0, 300, 200), "tracks: track 1 runs past the lead-out at frame 200"},
      {"track longer than a WAV file", OneTrack(0, INT32_MAX, INT32_MAX),
       "tracks: track 1 has 2147483647 frames, more than the 1826091 a WAV file can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlanRip(c.disc, request).Error(), c.error);
  }
  const auto longest = PlanRip(OneTrack(0, 1826091, 1826091), request);
  ASSERT_TRUE(longest.Ok()) << longest.Error();
  EXPECT_EQ(longest->files[0].Frames(), 1826091u);
}

}  // namespace
}  // namespace pelorin::ripper
