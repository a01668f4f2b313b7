#include "drive/table_of_contents.h"

#include <gtest/gtest.h>

#include <climits>

#include "toc_builder.h"

namespace pelorin {
namespace {

using test::kAudio;
using test::kAudioCopyPermitted;
using test::kData;
using test::kDataCopyPermitted;
using test::MakeToc;

constexpr std::int32_t kSessionGap = 11400;

TEST(TableOfContentsTest, FreshTableReadsAsNoTracks) {
  const TableOfContents toc;
  EXPECT_EQ(toc.LastTrackNumber(), 0);
  EXPECT_EQ(toc.TrackStartFrame(1), 0);
  EXPECT_FALSE(toc.IsTrackAudio(1));
  EXPECT_FALSE(toc.IsTrackCopyProhibited(1));
}

TEST(TableOfContentsTest, ClearingTheReplyBufferForgetsTheOldDisc) {
  TableOfContents toc = MakeToc({{0}, {20000}}, 40000);
  toc.GetReplyBuffer(false);
  EXPECT_EQ(toc.LastTrackNumber(), 2);
  toc.GetReplyBuffer(true);
  EXPECT_EQ(toc.LastTrackNumber(), 0);
  EXPECT_EQ(toc.TrackStartFrame(2), 0);
}

TEST(TableOfContentsTest, TrackCountIsTheLastTrackNumber) {
  std::vector<test::TocTrack> twelve;
  for (std::int32_t i = 0; i < 12; ++i) {
    twelve.push_back({i * 15000});
  }
  EXPECT_EQ(MakeToc(twelve, 180000).LastTrackNumber(), 12);
  // The header byte is zero-extended, never sign-extended.
  TableOfContents toc;
  toc.GetReplyBuffer(true)[3] = 0xC8;
  EXPECT_EQ(toc.LastTrackNumber(), 200);
}

TEST(TableOfContentsTest, StartsAreSignedAndTheLeadOutFollowsTheLastTrack) {
  const TableOfContents toc = MakeToc({{-150}, {33000}, {61234}}, 200000);
  EXPECT_EQ(toc.TrackStartFrame(1), -150);
  EXPECT_EQ(toc.TrackStartFrame(3), 61234);
  EXPECT_EQ(toc.TrackStartFrame(4), 200000);
  EXPECT_EQ(toc.TrackStartFrame(5), 0);
  EXPECT_EQ(toc.TrackLengthFrames(1), 33150);
  EXPECT_EQ(toc.TrackLengthFrames(3), 200000 - 61234);
}

TEST(TableOfContentsTest, PositionsCountDescriptorsNotTrackNumbers) {
  const TableOfContents toc = MakeToc({{0, kData}, {30000}}, 60000, /*first=*/5);
  EXPECT_EQ(toc.TrackStartFrame(1), 0);
  EXPECT_EQ(toc.TrackStartFrame(2), 30000);
  EXPECT_FALSE(toc.IsTrackAudio(1));
  // Positions past the header's last number are not tracks, even where descriptors exist.
  EXPECT_EQ(toc.LastTrackNumber(), 6);
  EXPECT_FALSE(toc.IsTrackAudio(7));
}

TEST(TableOfContentsTest, EnhancedCdLosesTheSessionGapBeforeItsDataTrack) {
  std::vector<test::TocTrack> tracks;
  for (std::int32_t i = 0; i < 10; ++i) {
    tracks.push_back({i * 20000 + i * 37});
  }
  tracks.push_back({215000, kData});
  // Drives mark the lead-out of such a disc as data; the last track must still not be reduced.
  const TableOfContents toc = MakeToc(tracks, 250000, 1, kData);

  EXPECT_EQ(toc.TrackLengthFrames(9), tracks[9].start - tracks[8].start);
  EXPECT_EQ(toc.TrackLengthFrames(10), 215000 - kSessionGap - tracks[9].start);
  EXPECT_EQ(toc.TrackLengthFrames(11), 250000 - 215000);
  EXPECT_TRUE(toc.IsTrackAudio(10));
  EXPECT_FALSE(toc.IsTrackAudio(11));
}

TEST(TableOfContentsTest, FirstTrackKeepsItsWholeLengthBeforeData) {
  const TableOfContents toc = MakeToc({{0}, {40000, kData}, {60000}}, 90000);
  EXPECT_EQ(toc.TrackLengthFrames(1), 40000);
}

TEST(TableOfContentsTest, MixedModeDiscReducesNothing) {
  const TableOfContents toc = MakeToc({{0, kData}, {30000}, {52000}}, 80000);
  EXPECT_FALSE(toc.IsTrackAudio(1));
  EXPECT_TRUE(toc.IsTrackAudio(2));
  EXPECT_TRUE(toc.IsTrackAudio(3));
  EXPECT_EQ(toc.TrackLengthFrames(1), 30000);
  EXPECT_EQ(toc.TrackLengthFrames(2), 22000);
  EXPECT_EQ(toc.TrackLengthFrames(3), 28000);
}

TEST(TableOfContentsTest, CopyIsProhibitedWhenThePermittedBitIsClear) {
  struct Case {
    std::uint8_t control;
    bool audio;
    bool prohibited;
  };
  for (const Case& c : {Case{kAudio, true, true}, Case{kAudioCopyPermitted, true, false}, Case{kData, false, true},
                        Case{kDataCopyPermitted, false, false},
                        // Pre-emphasis (0x01) and four-channel (0x08) bits change neither answer.
                        Case{0x09, true, true}, Case{0x0B, true, false}}) {
    const TableOfContents toc = MakeToc({{0, c.control}}, 10000);
    EXPECT_EQ(toc.IsTrackAudio(1), c.audio) << "control " << int{c.control};
    EXPECT_EQ(toc.IsTrackCopyProhibited(1), c.prohibited) << "control " << int{c.control};
  }
}

TEST(TableOfContentsTest, PositionsOutsideTheTableReadNothing) {
  const TableOfContents toc = MakeToc({{0}, {1000}}, 2000);
  for (const std::int32_t position : {0, -1, 101, 32767, -32768, INT_MIN, INT_MAX}) {
    EXPECT_EQ(toc.TrackStartFrame(position), 0) << position;
    EXPECT_EQ(toc.TrackLengthFrames(position), 0) << position;
    EXPECT_FALSE(toc.IsTrackAudio(position)) << position;
    EXPECT_FALSE(toc.IsTrackCopyProhibited(position)) << position;
  }
  // The lead-out is a start, not a track.
  EXPECT_FALSE(toc.IsTrackAudio(3));
  EXPECT_FALSE(toc.IsTrackCopyProhibited(3));
  EXPECT_EQ(toc.TrackLengthFrames(100), 0);
}

TEST(TableOfContentsTest, NinetyNineTracksUseTheLastDescriptor) {
  std::vector<test::TocTrack> tracks;
  for (std::int32_t i = 0; i < 99; ++i) {
    tracks.push_back({i * 3000});
  }
  const TableOfContents toc = MakeToc(tracks, 99 * 3000 + 1234);
  EXPECT_EQ(toc.TrackStartFrame(100), 99 * 3000 + 1234);
  EXPECT_EQ(toc.TrackLengthFrames(99), 4234);
  EXPECT_TRUE(toc.IsTrackAudio(99));
}

TEST(TableOfContentsTest, HeaderClaimingMoreTracksThanDescriptorsStaysInsideTheArea) {
  TableOfContents toc = MakeToc({{0, kData}}, 5000);
  std::uint8_t* area = toc.GetReplyBuffer(false);
  area[3] = 0xFF;
  area[4 + 8 * 99 + 1] = kAudio;  // descriptor 100 exists and is read
  EXPECT_TRUE(toc.IsTrackAudio(100));
  EXPECT_TRUE(toc.IsTrackCopyProhibited(100));
  for (const std::int32_t position : {101, 200, 255}) {
    EXPECT_FALSE(toc.IsTrackAudio(position)) << position;
    EXPECT_FALSE(toc.IsTrackCopyProhibited(position)) << position;
  }
  // Length of 99 reads descriptor 100's flags through the data-track rule.
  area[4 + 8 * 99 + 1] = kData;
  area[4 + 8 * 98 + 7] = 0x10;
  EXPECT_EQ(toc.TrackLengthFrames(99), 0 - kSessionGap - 0x10);
}

}  // namespace
}  // namespace pelorin
