// The pieces a secure rip is made of, on their own: where two passes disagree, how agreeing reads
// settle a sample, and where the drive is sent to forget what it read.
#include <gtest/gtest.h>

#include <vector>

#include "ripper/secure/disputed_frames.h"
#include "ripper/secure/sample_vote.h"
#include "ripper/secure/stream_reader.h"

namespace pelorin::ripper {
namespace {

// Spans count frames from 0 and leave out their end. In "two runs" positions 0 and 1 differ,
// giving {0, 2}, and position 3 gives {3, 4}. A frame that only one pass has is disputed,
// whichever pass is the shorter.
TEST(RipperDisputedFramesTest, DifferencesAndMissingFramesBecomeSpans) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    std::vector<FrameSpan> disputed;
  } const cases[] = {
      {"the same", {1, 2, 3}, {1, 2, 3}, {}},
      {"one frame", {1, 2, 3}, {1, 9, 3}, {{1, 2}}},
      {"two runs", {1, 2, 3, 4, 5}, {9, 9, 3, 9, 5}, {{0, 2}, {3, 4}}},
      {"one pass cut short", {1, 2, 3, 4}, {1, 2}, {{2, 4}}},
      {"nothing to compare", {}, {1}, {{0, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisputedFrames(c.first, c.second), c.disputed) << c.name;
  }
}

TEST(RipperDisputedFramesTest, SpansMergeWithinTheFileAndSplitIntoPieces) {
  // With a limit of 50, {-5, 3} is clipped to {0, 3} and {40, 60} to {40, 50}. {10, 20} and {15,
  // 30} overlap and {30, 31} only touches them, yet all three become one span. The input need not
  // be sorted.
  EXPECT_EQ(MergeSpans({{10, 20}, {-5, 3}, {15, 30}, {30, 31}, {40, 60}}, 50),
            (std::vector<FrameSpan>{{0, 3}, {10, 31}, {40, 50}}));
  // 60 frames split into 27 + 27 + 6; the short remainder is not filled up from the next span.
  EXPECT_EQ(SplitSpans({{0, 60}, {70, 71}}, 27), (std::vector<FrameSpan>{{0, 27}, {27, 54}, {54, 60}, {70, 71}}));
  EXPECT_EQ(FramesIn({{0, 60}, {70, 71}}), 61);
}

// Four bytes to a sample, lowest byte first, so 7 becomes 7, 0, 0, 0.
std::vector<std::uint8_t> Samples(const std::vector<std::uint32_t>& values) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t v : values) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  return bytes;
}

TEST(RipperSampleVoteTest, ASampleSettlesOnALeadOfAgreeingReads) {
  struct Read {
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> flagged;
  };
  // Two clean reads settle a value only with a lead of two: 2 against 1 stays open, 3 against 1 is
  // settled.
  struct Case {
    const char* name;
    std::vector<Read> reads;
    bool settled;
    std::uint32_t value;
  } const cases[] = {
      {"one read proves nothing", {{{7}, {}}}, false, 7},
      {"two agreeing reads", {{{7}, {}}, {{7}, {}}}, true, 7},
      {"one against one", {{{7}, {}}, {{8}, {}}}, false, 7},
      {"two against one", {{{7}, {}}, {{8}, {}}, {{8}, {}}}, false, 8},
      {"three against one", {{{7}, {}}, {{8}, {}}, {{8}, {}}, {{8}, {}}}, true, 8},
      {"a flagged read does not count as clean", {{{7}, {}}, {{7}, {1}}}, false, 7},
      {"three reads settle whatever the flags", {{{7}, {}}, {{7}, {1}}, {{7}, {1}}}, true, 7},
  };
  for (const Case& c : cases) {
    SampleVote vote(1);
    for (const Read& read : c.reads) vote.Add(Samples(read.values), read.flagged);
    EXPECT_EQ(vote.Settled(0), c.settled) << c.name;
    // Audio() gives the best value so far even when the vote is open; the tie of 7 and 8 gives 7.
    EXPECT_EQ(vote.Audio(), Samples({c.value})) << c.name;
  }
}

TEST(RipperStreamReaderTest, TheCacheIsFlushedFromFarAwayOrTheFarthestFrame) {
  // The first choice is 6000 frames past the end: 1027 + 6000 = 7027. From 295027 that would pass
  // the lead-out, so it becomes 295000 - 6000. On the short disc neither fits, and the farther of
  // frames 11 and 4488 is taken: 3000 lies farther from 11, 2027 from 4488.
  struct Case {
    std::int32_t first;
    std::int32_t end;
    std::int32_t leadOut;
    std::int32_t frame;
  } const cases[] = {
      {1000, 1027, 300000, 7027},   // past any read-ahead
      {295000, 295027, 300000, 289000},  // before, by more than any read-ahead
      {3000, 3027, 4500, 11},       // a short disc: its farther end, where any offset may read
      {2000, 2027, 4500, 4488},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CacheFlushFrame(c.first, c.end, c.leadOut), c.frame) << c.first;
  }
}

}  // namespace
}  // namespace pelorin::ripper
