// Synthetic discs: their layout, and audio that is deterministic yet never repeats.
#include <gtest/gtest.h>

#include <set>

#include "emulator/drive_fixture.h"

namespace pelorin::emulator::testing {
namespace {

TEST(EmulatorSyntheticDisc, SameSeedSameAudioOtherSeedOtherAudio) {
  const auto a = DiscImage::Synthetic({.tracks = {{.frames = 100}}, .seed = 1});
  const auto b = DiscImage::Synthetic({.tracks = {{.frames = 100}}, .seed = 1});
  const auto c = DiscImage::Synthetic({.tracks = {{.frames = 100}}, .seed = 2});
  EXPECT_TRUE(StreamBytes(*a, 0, 100 * 2352) == StreamBytes(*b, 0, 100 * 2352));
  EXPECT_FALSE(StreamBytes(*a, 0, 100 * 2352) == StreamBytes(*c, 0, 100 * 2352));
}

TEST(EmulatorSyntheticDisc, NoTwoFramesOfTheSampleDiscAreAlike) {
  const auto disc = DiscImage::Sample();
  std::set<std::vector<std::uint8_t>> frames;
  // Every frame, and every frame shifted by a stereo sample, so that a jittered read never
  // lines up with another place on the disc.
  for (std::int32_t lba = 0; lba < disc->LeadOut(); lba += 7) {
    const auto& track = *disc->TrackAt(lba);
    if (lba < track.start) continue;  // pregap silence is alike by nature
    frames.insert(StreamBytes(*disc, lba * 2352LL, 2352));
    frames.insert(StreamBytes(*disc, lba * 2352LL + 4, 2352));
  }
  std::size_t audible = 0;
  for (std::int32_t lba = 0; lba < disc->LeadOut(); lba += 7) {
    if (lba >= disc->TrackAt(lba)->start) audible += 2;
  }
  EXPECT_EQ(frames.size(), audible);
  EXPECT_GE(disc->LeadOut(), 3 * 60 * 75);
  EXPECT_EQ(disc->Tracks().size(), 5u);
}

TEST(EmulatorSyntheticDisc, StreamOutsideTheDiscReadsAsSilence) {
  const auto disc = MixedDisc();
  const auto around = StreamBytes(*disc, -8, 16);
  EXPECT_TRUE(std::all_of(around.begin(), around.begin() + 8, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(around.begin() + 8, around.end(), StreamBytes(*disc, 0, 8).begin()));
  const auto pregap = StreamBytes(*disc, 2000 * 2352LL, 150 * 2352);
  EXPECT_TRUE(std::all_of(pregap.begin(), pregap.end(), [](std::uint8_t b) { return b == 0; }));
  const auto past = StreamBytes(*disc, disc->LeadOut() * 2352LL - 4, 8);
  EXPECT_TRUE(std::all_of(past.begin() + 4, past.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(EmulatorSyntheticDisc, RefusesLayoutsNoDiscHas) {
  struct Case {
    SyntheticLayout layout;
    const char* error;
  };
  const Case cases[] = {
      {{}, "a disc holds 1 to 99 tracks"},
      {{.tracks = std::vector<SyntheticTrack>(100, SyntheticTrack{.frames = 1})}, "a disc holds 1 to 99 tracks"},
      {{.tracks = {{.frames = 0}}}, "every track needs at least one frame"},
      {{.tracks = {{.frames = 5, .pregapFrames = -1}}}, "a pregap cannot be negative"},
      {{.tracks = {{.frames = 5, .session = 2}}}, "sessions start at 1 and go up one at a time"},
      {{.tracks = {{.frames = INT32_MAX}, {.frames = INT32_MAX}}}, "the disc would end past frame 2147483497"},
      {{.tracks = {{.frames = 1000, .pregapFrames = INT32_MAX}}}, "the disc would end past frame 2147483497"},
      {{.tracks = {{.frames = kLastLeadOut + 1}}}, "the disc would end past frame 2147483497"},
      {{.tracks = {{.frames = 1000}, {.frames = kLastLeadOut - 1000 - kSessionGapFrames + 1, .session = 2}}},
       "the disc would end past frame 2147483497"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(DiscImage::Synthetic(c.layout, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  const auto longest = DiscImage::Synthetic({.tracks = {{.frames = 1000}, {.frames = kLastLeadOut - 1000 - kSessionGapFrames, .session = 2}}});
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->LeadOut(), kLastLeadOut);
}

}  // namespace
}  // namespace pelorin::emulator::testing
