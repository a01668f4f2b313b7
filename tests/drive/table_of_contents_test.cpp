#include "drive/table_of_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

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

// Numbered 4 to 6, as an image cut from a longer disc keeps its numbers: the first descriptor is
// track 4, and the last track before data loses the session gap even though it is the second
// descriptor.
TEST(TableOfContentsTest, TracksAreFoundByTheirNumbers) {
  const TableOfContents toc = MakeToc({{0}, {22500, kAudioCopyPermitted}, {40000, kData}}, 60000, /*first=*/4);
  EXPECT_EQ(toc.FirstTrackNumber(), 4);
  EXPECT_EQ(toc.LastTrackNumber(), 6);
  struct Case {
    std::int32_t number;
    std::int32_t start;
    std::int32_t length;
    bool audio;
    bool prohibited;
  };
  for (const Case& c : {Case{4, 0, 22500, true, true}, Case{5, 22500, 40000 - kSessionGap - 22500, true, false},
                        Case{6, 40000, 20000, false, true}, Case{7, 60000, 0, false, false},  // the lead-out
                        Case{1, 0, 0, false, false}, Case{3, 0, 0, false, false}, Case{0, 0, 0, false, false},
                        Case{-1, 0, 0, false, false}, Case{100, 0, 0, false, false}}) {
    EXPECT_EQ(toc.TrackStartFrame(c.number), c.start) << c.number;
    EXPECT_EQ(toc.TrackLengthFrames(c.number), c.length) << c.number;
    EXPECT_EQ(toc.IsTrackAudio(c.number), c.audio) << c.number;
    EXPECT_EQ(toc.IsTrackCopyProhibited(c.number), c.prohibited) << c.number;
  }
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
  for (const std::uint8_t first : {std::uint8_t{1}, std::uint8_t{4}}) {
    const TableOfContents toc = MakeToc({{0}, {40000, kData}, {60000}}, 90000, first);
    EXPECT_EQ(toc.TrackLengthFrames(first), 40000) << int{first};
  }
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

TEST(TableOfContentsTest, PreEmphasisAndFourChannelsEachReadTheirOwnBit) {
  struct Case {
    std::uint8_t control;
    bool preEmphasis;
    bool fourChannels;
  };
  for (const Case& c : {Case{kAudio, false, false}, Case{0x01, true, false}, Case{0x08, false, true},
                        Case{0x09, true, true}, Case{0x0B, true, true}, Case{kAudioCopyPermitted, false, false}}) {
    const TableOfContents toc = MakeToc({{0, c.control}}, 10000);
    EXPECT_EQ(toc.HasPreEmphasis(1), c.preEmphasis) << "control " << int{c.control};
    EXPECT_EQ(toc.HasFourChannels(1), c.fourChannels) << "control " << int{c.control};
  }
  // The lead-out's control bits belong to no track.
  EXPECT_FALSE(MakeToc({{0}}, 10000, 1, 0x09).HasFourChannels(2));
}

TEST(TableOfContentsTest, NumbersOutsideTheTableReadNothing) {
  const TableOfContents toc = MakeToc({{0}, {1000}}, 2000);
  for (const std::int32_t number : {0, -1, 4, 101, 32767, -32768, INT_MIN, INT_MAX}) {
    EXPECT_EQ(toc.TrackStartFrame(number), 0) << number;
    EXPECT_EQ(toc.TrackLengthFrames(number), 0) << number;
    EXPECT_FALSE(toc.IsTrackAudio(number)) << number;
    EXPECT_FALSE(toc.IsTrackCopyProhibited(number)) << number;
  }
  // The lead-out is a start, not a track.
  EXPECT_EQ(toc.TrackLengthFrames(3), 0);
  EXPECT_FALSE(toc.IsTrackAudio(3));
  EXPECT_FALSE(toc.IsTrackCopyProhibited(3));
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

// Headers and descriptors no drive should send. Every number a host may pass is asked, so that
// AddressSanitizer sees any read outside the area.
TEST(TableOfContentsTest, HostileRepliesStayInsideTheArea) {
  TableOfContents claimsAllTracks = MakeToc({{0, kData}}, 5000);
  claimsAllTracks.GetReplyBuffer(false)[3] = 0xFF;
  TableOfContents firstAboveLast = MakeToc({{0}, {1000}}, 2000, 5);
  firstAboveLast.GetReplyBuffer(false)[3] = 2;
  TableOfContents repeatsTrackTwo = MakeToc({{0}, {1000}, {2000}}, 3000);
  test::PutDescriptor(repeatsTrackTwo, 3, 2, 2500, kData);
  TableOfContents allOnes;
  std::fill_n(allOnes.GetReplyBuffer(true), TableOfContents::kReplyBytes, std::uint8_t{0xFF});
  struct Answer {
    std::int32_t number, start, length;
    bool audio, prohibited;
  };
  struct Case {
    const char* name;
    const TableOfContents& toc;
    std::vector<Answer> answers;  // every other number answers 0 and false
    const char* discId;
  };
  const Case cases[] = {
      // Numbers past 99 are no tracks; the lead-out is still the one after the claimed last.
      {"last track 255", claimsAllTracks, {{1, 0, 0, false, true}, {256, 5000, 0, false, false}}, "42FF"},
      {"first above last", firstAboveLast, {{3, 2000, 0, false, false}}, "FFFFFFFE"},
      // The first descriptor of a number holds; track 3 has none left, so the length before it
      // runs back to 0.
      {"a number given twice", repeatsTrackTwo,
       {{1, 0, 1000, true, true}, {2, 1000, -1000, true, true}, {4, 3000, 0, false, false}}, "A002803"},
      {"every byte FFh", allOnes, {}, "2000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int32_t number = -1; number <= 257; ++number) {
      Answer expected{number, 0, 0, false, false};
      for (const Answer& answer : c.answers) expected = answer.number == number ? answer : expected;
      EXPECT_EQ(c.toc.TrackStartFrame(number), expected.start) << number;
      EXPECT_EQ(c.toc.TrackLengthFrames(number), expected.length) << number;
      EXPECT_EQ(c.toc.IsTrackAudio(number), expected.audio) << number;
      EXPECT_EQ(c.toc.IsTrackCopyProhibited(number), expected.prohibited) << number;
    }
    EXPECT_EQ(c.toc.ComputeDiscId(), c.discId);
  }
}

}  // namespace
}  // namespace pelorin
