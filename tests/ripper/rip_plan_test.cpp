/*
 * Exercises PlanRip on disc layouts built by hand, so no drive is needed. Enhanced() gives a disc
 * of three audio tracks and a data track, and Request() gives a request with only the folder set.
 * A test alters one or both, plans, and then reads either the planned files or the error text.
 * Refusals are compared by wording, some in full and some by a fragment, so rewording a message in
 * the planner means changing the tests too.
 */
#include "ripper/rip_plan.h"

#include <gtest/gtest.h>

namespace pelorin::ripper {
namespace {

// Audio tracks 1 to 3, then a data track.
DiscLayout Enhanced() {
  DiscLayout disc;
  // The values are number, start, length, audio or not, and copy permitted or not. Track 3 ends at
  // 1500 + 700 = 2200 but the data track starts at 13600, so a track's end has to come from its
  // own length and not from the next track's start.
  disc.tracks = {{1, 0, 1000, true, false}, {2, 1000, 500, true, true}, {3, 1500, 700, true, false},
                 {4, 13600, 900, false, false}};
  // 13600 + 900, the end of the data track. The refusal of a range ending at 14501 depends on this
  // figure.
  disc.leadOut = 14500;
  return disc;
}

RipRequest Request() {
  RipRequest request;
  request.outDir = "/music/cd";
  return request;
}

TEST(RipperRipPlanTest, EveryAudioTrackByDefaultWithItsPlaceOnTheDisc) {
  const auto plan = PlanRip(Enhanced(), Request());
  ASSERT_TRUE(plan.Ok()) << plan.Error();
  ASSERT_EQ(plan->files.size(), 3u);
  const PlannedFile& first = plan->files[0];
  EXPECT_EQ(first.path, "/music/cd/track01.wav");
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.end, 1000);
  EXPECT_TRUE(first.wholeTrack);
  EXPECT_TRUE(first.firstAudioTrack);
  EXPECT_FALSE(first.lastAudioTrack);
  EXPECT_TRUE(plan->files[1].copyPermitted);
  // The data track does not make track 3 any less the last of the audio.
  EXPECT_TRUE(plan->files[2].lastAudioTrack);
  EXPECT_EQ(plan->cueSheet, "/music/cd/rip.cue");
}

TEST(RipperRipPlanTest, PathsAreAbsoluteAndInsideTheFolder) {
  RipRequest request = Request();
  // A relative folder with a leading dash and a "." step: the plan has to resolve it to an
  // absolute path, and the track and the cue sheet must land in the same folder.
  request.outDir = "-odd/./sub";
  request.tracks = {2};
  request.format = AudioFormat::Flac;
  const auto plan = PlanRip(Enhanced(), request);
  ASSERT_TRUE(plan.Ok());
  const auto& path = plan->files[0].path;
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "track02.flac");
  EXPECT_EQ(path.parent_path().filename(), "sub");
  EXPECT_EQ(path.parent_path(), plan->cueSheet.parent_path());
}

TEST(RipperRipPlanTest, ARangeIsOneFileWithoutAccurateRip) {
  RipRequest request = Request();
  // The end is exclusive, so 1200 - 100 gives 1100 frames. The range crosses from track 1 into
  // track 2 at frame 1000 and still makes a single file.
  request.range = FrameRange{100, 1200};
  const auto plan = PlanRip(Enhanced(), request);
  ASSERT_TRUE(plan.Ok());
  ASSERT_EQ(plan->files.size(), 1u);
  EXPECT_EQ(plan->files[0].Frames(), 1100u);
  EXPECT_FALSE(plan->files[0].wholeTrack);
  EXPECT_EQ(plan->files[0].name, "track01.wav");
}

// "2-" reaches the last audio track, whatever the disc has; a data track is not audio to rip.
TEST(RipperRipPlanTest, AnOpenEndedListRunsToTheLastAudioTrack) {
  // kToTheLastTrack continues from the number before it up to track 3, and the order asked for is
  // kept: {3, to the last, 1} plans 3 and then 1. In {1, to the last, 3} the run already gives 1,
  // 2, 3, so the explicit 3 is a duplicate and is refused.
  struct Case {
    std::vector<int> tracks;
    std::vector<int> planned;  // empty: refused
    const char* reason = "";
  } const cases[] = {
      {{2, kToTheLastTrack}, {2, 3}},
      {{3, kToTheLastTrack}, {3}},
      {{1, 3, kToTheLastTrack}, {1, 3}},
      {{3, kToTheLastTrack, 1}, {3, 1}},
      {{1, kToTheLastTrack, 3}, {}, "track 3 is listed twice"},
      {{9, kToTheLastTrack}, {}, "track 9 is not on the disc"},
      {{4, kToTheLastTrack}, {}, "track 4 is a data track"},
  };
  for (const auto& c : cases) {
    RipRequest request = Request();
    request.tracks = c.tracks;
    SCOPED_TRACE(testing::PrintToString(c.tracks));
    const auto plan = PlanRip(Enhanced(), request);
    if (c.planned.empty()) {
      ASSERT_FALSE(plan.Ok());
      EXPECT_NE(plan.Error().find(c.reason), std::string::npos) << plan.Error();
      continue;
    }
    ASSERT_TRUE(plan.Ok()) << plan.Error();
    std::vector<int> numbers;
    for (const auto& file : plan->files) numbers.push_back(file.number);
    EXPECT_EQ(numbers, c.planned);
  }
}

TEST(RipperRipPlanTest, RefusesWhatTheDiscDoesNotHave) {
  struct Case {
    std::vector<int> tracks;
    // Left empty in the rows that test track numbers. The last row sets it instead, one frame past
    // the lead-out.
    std::optional<FrameRange> range;
    const char* reason;
  } const cases[] = {
      {{5}, {}, "track 5 is not on the disc, which has tracks 1 to 4"},
      {{1, 9}, {}, "track 9 is not on the disc"},
      {{4}, {}, "track 4 is a data track"},
      {{}, FrameRange{0, 14501}, "the disc ends at frame 14500"},
  };
  for (const auto& c : cases) {
    RipRequest request = Request();
    request.tracks = c.tracks;
    request.range = c.range;
    const auto plan = PlanRip(Enhanced(), request);
    ASSERT_FALSE(plan.Ok());
    EXPECT_NE(plan.Error().find(c.reason), std::string::npos) << plan.Error();
  }
  DiscLayout gapless = Enhanced();
  // Comes to -9900, the length the message must repeat. The request names no tracks, so a bad
  // length is refused even when the track was only picked by default.
  gapless.tracks[2].length = 1500 - 11400;
  RipRequest all = Request();
  EXPECT_EQ(PlanRip(gapless, all).Error(), "tracks: track 3 has no frames (the drive reports a length of -9900)");
  DiscLayout dataOnly;
  dataOnly.tracks = {{1, 0, 500, false, false}};
  dataOnly.leadOut = 500;
  EXPECT_EQ(PlanRip(dataOnly, Request()).Error(), "the disc has no audio tracks");
}

// The frames before track 1 are a file of their own only when asked for, as track 0, which is
// no track AccurateRip knows; a disc whose first track starts at frame 0 has none to give.
TEST(RipperRipPlanTest, AHiddenTrackIsTrackZeroWhenAskedFor) {
  DiscLayout disc = Enhanced();
  // Moving each start by 3000 leaves frames 0 to 2999 ahead of track 1. The lead-out moves by the
  // same amount, so the data track still ends on it: 16600 + 900 = 17500.
  for (auto& track : disc.tracks) track.start += 3000;
  disc.leadOut += 3000;
  EXPECT_EQ(PlanRip(disc, Request())->files.size(), 3u);
  // Three, though the disc has four tracks: the data track is not counted in the total.
  EXPECT_EQ(PlanRip(disc, Request())->tags.trackTotal, 3);

  RipRequest hidden = Request();
  // The open-ended run may start at track 0, which gives 0, 1, 2, 3 and so four files.
  hidden.tracks = {kHiddenTrack, kToTheLastTrack};
  const auto plan = PlanRip(disc, hidden);
  ASSERT_TRUE(plan.Ok()) << plan.Error();
  ASSERT_EQ(plan->files.size(), 4u);
  const PlannedFile& zero = plan->files[0];
  EXPECT_EQ(zero.name, "track00.wav");
  EXPECT_EQ(zero.start, 0);
  EXPECT_EQ(zero.end, 3000);
  EXPECT_TRUE(zero.hiddenTrack);
  EXPECT_FALSE(zero.wholeTrack);
  EXPECT_EQ(plan->files[1].number, 1);
  // Track 1 keeps this mark although track 0 comes before it in the plan.
  EXPECT_TRUE(plan->files[1].firstAudioTrack);

  RipRequest none = Request();
  none.tracks = {kHiddenTrack};
  EXPECT_EQ(PlanRip(Enhanced(), none).Error(), "tracks: the disc has no hidden track: track 1 starts at frame 0");
  DiscLayout dataFirst;
  // Track 1 starts at frame 0 here too, but the message expected is the one about a first track
  // that is not audio, so that reason takes precedence over there being no frames before it.
  dataFirst.tracks = {{1, 0, 500, false, false}, {2, 12000, 500, true, false}};
  dataFirst.leadOut = 12500;
  EXPECT_NE(PlanRip(dataFirst, none).Error().find("track 0 is the audio before an audio first track"), std::string::npos);
}

// Tracks 4 to 6 of a longer disc: the numbers are the disc's, in the request, the names and the
// AccurateRip skips alike.
TEST(RipperRipPlanTest, ADiscNumberedFromFourIsPlannedByItsNumbers) {
  DiscLayout disc;
  // Position and number differ: tracks[0] is track 4. Code that used a track number as an index
  // would pass on the other discs and fail here.
  disc.tracks = {{4, 0, 100, true, false}, {5, 100, 75, true, true}, {6, 175, 50, true, false}};
  disc.leadOut = 225;
  const auto all = PlanRip(disc, Request());
  ASSERT_TRUE(all.Ok()) << all.Error();
  ASSERT_EQ(all->files.size(), 3u);
  EXPECT_EQ(all->files[0].name, "track04.wav");
  EXPECT_TRUE(all->files[0].firstAudioTrack);
  EXPECT_TRUE(all->files[2].lastAudioTrack);

  RipRequest five = Request();
  five.tracks = {5};
  const auto plan = PlanRip(disc, five);
  ASSERT_TRUE(plan.Ok()) << plan.Error();
  EXPECT_EQ(plan->files[0].name, "track05.wav");
  EXPECT_EQ(plan->files[0].start, 100);
  EXPECT_EQ(plan->files[0].end, 175);
  EXPECT_FALSE(plan->files[0].firstAudioTrack || plan->files[0].lastAudioTrack);

  // 1 and 3 would be valid positions in a list of three tracks, so they catch a number taken for a
  // position; 7 is just past the last track.
  for (const int missing : {1, 3, 7}) {
    RipRequest request = Request();
    request.tracks = {missing};
    EXPECT_EQ(PlanRip(disc, request).Error(),
              "tracks: track " + std::to_string(missing) + " is not on the disc, which has tracks 4 to 6");
  }
}

}  // namespace
}  // namespace pelorin::ripper
