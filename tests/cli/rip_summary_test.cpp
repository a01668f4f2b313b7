#include "cli/rip_summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/extraction_types.h"

namespace pelorin::cli {
namespace {

FileResult Ripped(int number, std::int32_t frames) {
  FileResult file;
  file.planned.number = number;
  file.planned.start = 1000;
  file.planned.end = 1000 + frames;
  file.planned.path = "/m/t" + std::to_string(number) + ".wav";
  FileProgress progress;
  progress.start = 1000;
  progress.end = 1000 + frames;
  progress.reached = progress.end;
  progress.ended = true;
  file.progress = progress;
  file.frames = static_cast<std::uint32_t>(frames);
  file.crc32 = 0x0000ABCDu;
  file.accurateRipV1 = 0x12345678u;
  file.accurateRipV2 = 0x9ABCDEF0u;
  return file;
}

TEST(CliRipSummaryTest, AFileIsCompleteOnlyWhenItHoldsEveryFrame) {
  EXPECT_TRUE(Ripped(1, 300).Complete());
  FileResult shortFile = Ripped(1, 300);
  shortFile.frames = 299;
  EXPECT_FALSE(shortFile.Complete());
  FileResult unreadable = Ripped(1, 300);
  unreadable.problem = "/m/t1.wav: is not a WAV file";
  EXPECT_FALSE(unreadable.Complete());
  FileResult notReached = Ripped(1, 300);
  notReached.progress.reset();
  EXPECT_FALSE(notReached.Complete());

  RipSummary summary;
  summary.files = {Ripped(1, 300), Ripped(2, 200)};
  EXPECT_TRUE(summary.AllComplete());
  summary.files.push_back(shortFile);
  EXPECT_FALSE(summary.AllComplete());
  RipSummary failedRun;
  failedRun.files = {Ripped(1, 300)};
  failedRun.runFailure = InitDriveError;
  EXPECT_FALSE(failedRun.AllComplete());
  EXPECT_FALSE(RipSummary().AllComplete());
}

TEST(CliRipSummaryTest, TheTableGivesEachFileItsLineAndReason) {
  RipSummary summary;
  summary.cueSheet = "/m/rip.cue";
  FileResult aborted = Ripped(7, 3000);
  aborted.progress->failure = FileAborted;
  aborted.progress->retries = 12;
  aborted.progress->jitterCorrected = 3;
  aborted.accurateRipV1.reset();
  aborted.accurateRipV2.reset();
  summary.files = {Ripped(1, 300), aborted};
  EXPECT_EQ(SummaryText(summary),
            "track  frames  CRC32     AR v1     AR v2     jitter  retries  complete\n"
            "   01     300  0000ABCD  12345678  9ABCDEF0       0        0  yes\n"
            "   07    3000  0000ABCD  -         -              3       12  NO: FileAborted\n"
            "1 of 2 files complete; cue sheet /m/rip.cue\n");
}

TEST(CliRipSummaryTest, TheJsonCarriesTheDocumentedKeys) {
  RipSummary summary;
  summary.cueSheet = "/m/rip.cue";
  FileResult jittered = Ripped(2, 75);
  jittered.progress->jitterDetected = 2;
  jittered.progress->jitterErrors = 1;
  summary.files = {jittered};
  const auto json = nlohmann::json::parse(SummaryJson(summary));
  const auto& s = json.at("summary");
  EXPECT_EQ(s.at("complete"), false);
  EXPECT_EQ(s.at("cue_sheet"), "/m/rip.cue");
  EXPECT_TRUE(s.at("run_failure").is_null());
  const auto& file = s.at("files").at(0);
  EXPECT_EQ(file.at("number"), 2);
  EXPECT_EQ(file.at("file"), "/m/t2.wav");
  EXPECT_EQ(file.at("start"), 1000);
  EXPECT_EQ(file.at("end"), 1075);
  EXPECT_EQ(file.at("frames"), 75);
  EXPECT_EQ(file.at("crc32"), "0000ABCD");
  EXPECT_EQ(file.at("accuraterip_v1"), "12345678");
  EXPECT_EQ(file.at("accuraterip_v2"), "9ABCDEF0");
  EXPECT_EQ(file.at("jitter_detected"), 2);
  EXPECT_EQ(file.at("jitter_corrections"), 0);
  EXPECT_EQ(file.at("jitter_errors"), 1);
  EXPECT_EQ(file.at("read_failures"), 0);
  EXPECT_EQ(file.at("retries"), 0);
  EXPECT_EQ(file.at("failed_blocks"), 0);
  EXPECT_EQ(file.at("complete"), false);
  EXPECT_EQ(file.at("problem"), "1 uncorrected jitter");

  summary.runFailure = BufferInitError;
  EXPECT_EQ(nlohmann::json::parse(SummaryJson(summary))["summary"]["run_failure"], "BufferInitError");
}

}  // namespace
}  // namespace pelorin::cli
