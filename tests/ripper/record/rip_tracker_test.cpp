/*
 * Plays the calls of a rip into a tracker and checks what it keeps of them. FileStart opens a
 * record, Status adds counts, positions, the frame reached or a failure to it, and FileEnd closes
 * it; a file is judged complete only after that. A status can also arrive while no file is open:
 * Cancelled after the last FileEnd still marks that file, while InitDriveError before the first
 * file becomes the failure of the run.
 */
#include "ripper/record/rip_tracker.h"

#include <gtest/gtest.h>

#include "engine/extraction_types.h"

namespace pelorin::ripper {
namespace {

// A run as the engine reports it: a clean file, a file with a corrected jitter and a retried
// read, a file that could not be created, and a file cut short by cancellation.
RipTracker MixedRun() {
  RipTracker run;
  run.FileStart("a.wav", 0, 100, 1);
  run.Status(ReadingData, 50);
  run.Status(ReadingData, 100);
  run.Status(ReadingData, 100);
  run.FileEnd();
  run.FileStart("b.wav", 100, 200, 2);
  run.Status(ReadingData, 127);
  run.Status(ReadFailed, 127);
  run.Status(SpeedAdjusted, 127);
  run.Status(RetryRead, 127);
  run.Status(JitterDetected, 127);
  run.Status(JitterCorrected, 127);
  run.Status(ReadingData, 200);
  run.Status(ReadingData, 200);
  run.FileEnd();
  run.FileStart("c.wav", 200, 300, 3);
  run.Status(FileCreateError, 0);
  run.FileEnd();
  run.FileStart("d.wav", 300, 400, 4);
  run.Status(ReadingData, 327);
  run.Status(ReadingData, 327);
  run.FileEnd();
  // Comes after FileEnd, yet the test below expects it as the failure of d.wav, the file it cut
  // short.
  run.Status(Cancelled, 327);
  return run;
}

TEST(RipperRipTrackerTest, KeepsEachFilesStoryAndJudgesIt) {
  const RipTracker run = MixedRun();
  EXPECT_EQ(run.Current(), nullptr);
  ASSERT_EQ(run.Files().size(), 4u);
  const auto& files = run.Files();
  EXPECT_TRUE(files[0].Complete());
  EXPECT_TRUE(files[1].Complete());
  EXPECT_EQ(files[1].readFailures, 1);
  EXPECT_EQ(files[1].retries, 1);
  EXPECT_EQ(files[1].jitterDetected, 1);
  EXPECT_EQ(files[1].jitterCorrected, 1);
  EXPECT_FALSE(files[2].Complete());
  EXPECT_EQ(files[2].failure, FileCreateError);
  EXPECT_FALSE(files[3].Complete());
  EXPECT_EQ(files[3].failure, Cancelled);
  // A disc position: d.wav covers 300 to 400, so 27 of its 100 frames were read.
  EXPECT_EQ(files[3].reached, 327);
}

TEST(RipperRipTrackerTest, LostDataMakesAFileIncompleteEvenWhenItsRangeWasPassed) {
  // A failed read that a retry makes good costs nothing, and so does a corrected slip; the last
  // status of each losing row is one that leaves audio missing or unwritten.
  struct Case {
    std::vector<std::int32_t> statuses;
    bool complete;
  } const cases[] = {
      {{JitterDetected, JitterCorrected}, true},
      {{ReadFailed, SpeedAdjusted, RetryRead}, true},
      {{JitterDetected, JitterError}, false},
      {{ReadFailed, SpeedAdjusted, RetryRead, RetryFailed}, false},
      {{kRetryLimitExceeded, FileAborted}, false},
      {{FileWriteError, FileAborted}, false},
      {{FileCloseError}, false},
  };
  for (const auto& c : cases) {
    RipTracker run;
    run.FileStart("x.wav", 0, 54, 1);
    for (const auto status : c.statuses) run.Status(status, 27);
    // Reaches the file's end at 54 in every row, so only the statuses before it can make the file
    // incomplete.
    run.Status(ReadingData, 54);
    run.FileEnd();
    EXPECT_EQ(run.Files()[0].Complete(), c.complete) << c.statuses.back();
  }
}

TEST(RipperRipTrackerTest, AFileThatNeverEndedOrStoppedShortIsIncomplete) {
  RipTracker run;
  run.FileStart("x.wav", 0, 54, 1);
  run.Status(ReadingData, 54);
  // All 54 frames were reached, but without FileEnd the file is not finished.
  EXPECT_FALSE(run.Files()[0].Complete());
  // Compares addresses: Current() gives the record inside Files(), not a copy.
  EXPECT_EQ(run.Current(), &run.Files()[0]);
  run.FileEnd();
  EXPECT_TRUE(run.Files()[0].Complete());

  RipTracker failed;
  failed.Status(InitDriveError, 0);
  EXPECT_EQ(failed.RunFailure(), InitDriveError);
  EXPECT_TRUE(failed.Files().empty());
}

// The log and the picture show where a file went wrong: the block of each failure, the first few of each kind,
// while the counts stay whole.
TEST(RipperRipTrackerTest, KeepsTheFirstPositionsOfEachKindOfFailure) {
  RipTracker run;
  run.FileStart("x.wav", 0, 5000, 1);
  for (std::int32_t block = 0; block < 20; ++block) {
    const std::int32_t frame = 100 + block * 27;
    run.Status(ReadFailed, frame);
    run.Status(RetryRead, frame);
    // Blocks 0, 2, 4 and so on up to 18 give up, which makes 10 failures, 54 frames apart.
    if (block % 2 == 0) run.Status(RetryFailed, frame);
  }
  run.Status(JitterDetected, 3000);
  run.Status(JitterCorrected, 3000);
  run.Status(JitterDetected, 4000);
  run.Status(JitterError, 4000);
  run.FileEnd();
  const FileProgress& file = run.Files()[0];
  EXPECT_EQ(file.readFailures, 20);
  // The list stops at eight while the count goes on to 20: the eighth block is at 100 + 7 * 27 =
  // 289.
  EXPECT_EQ(file.readFailureFrames, (std::vector<std::int32_t>{100, 127, 154, 181, 208, 235, 262, 289}));
  EXPECT_EQ(file.failedBlocks, 10);
  // Has its own limit of eight, not shared with the read failures: the eighth block given up is
  // block 14, at 100 + 14 * 27 = 478.
  EXPECT_EQ(file.failedBlockFrames, (std::vector<std::int32_t>{100, 154, 208, 262, 316, 370, 424, 478}));
  EXPECT_EQ(file.jitterErrors, 1);
  EXPECT_EQ(file.jitterErrorFrames, (std::vector<std::int32_t>{4000}));
  EXPECT_EQ(file.jitterCorrected, 1);
  EXPECT_EQ(file.jitterCorrectedFrames, (std::vector<std::int32_t>{3000}));
}

}  // namespace
}  // namespace pelorin::ripper
