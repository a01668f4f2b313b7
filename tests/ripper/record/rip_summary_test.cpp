/*
 * Pins down when one ripped file, and then a whole rip, counts as complete, by taking finished
 * files and spoiling one thing at a time.
 */
#include "ripper/record/rip_summary.h"

#include <gtest/gtest.h>

#include "engine/extraction_types.h"
#include "ripper/ripped_file.h"

namespace pelorin::ripper {
namespace {

using testing::RippedFile;

TEST(RipperRipSummaryTest, AFileIsCompleteOnlyWhenItHoldsEveryFrame) {
  EXPECT_TRUE(RippedFile(1, 300).Complete());
  FileResult shortFile = RippedFile(1, 300);
  shortFile.frames = 299;
  EXPECT_FALSE(shortFile.Complete());
  FileResult notReached = RippedFile(1, 300);
  notReached.progress.reset();
  EXPECT_FALSE(notReached.Complete());
  // A copy that went well but that the test pass contradicted, where no re-read settled it.
  FileResult doubted = RippedFile(1, 300);
  doubted.secure.tested = true;
  // One frame out of 300 is enough.
  doubted.secure.unresolved = {{120, 121}};
  EXPECT_FALSE(doubted.Complete());

  RipSummary summary;
  summary.files = {RippedFile(1, 300), RippedFile(2, 200)};
  EXPECT_TRUE(summary.AllComplete());
  summary.files.push_back(shortFile);
  EXPECT_FALSE(summary.AllComplete());
  RipSummary failedRun;
  // The only file is whole, so the run's failure alone must decide the answer.
  failedRun.files = {RippedFile(1, 300)};
  failedRun.runFailure = InitDriveError;
  EXPECT_FALSE(failedRun.AllComplete());
  // With no files nothing is incomplete, yet an empty rip must not pass as complete.
  EXPECT_FALSE(RipSummary().AllComplete());
}

}  // namespace
}  // namespace pelorin::ripper
