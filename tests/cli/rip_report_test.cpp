#include "cli/rip_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/extraction_types.h"
#include "ripper/ripped_file.h"

namespace pelorin::cli {
namespace {

using ripper::FileResult;
using ripper::RipSummary;
using testing::RippedFile;

TEST(CliRipReportTest, TheTableGivesEachFileItsLineAndReason) {
  RipSummary summary;
  summary.cueSheet = "/m/rip.cue";
  FileResult aborted = RippedFile(7, 3000);
  aborted.progress->failure = FileAborted;
  aborted.progress->retries = 12;
  aborted.progress->jitterCorrected = 3;
  aborted.accurateRipV1.reset();
  aborted.accurateRipV2.reset();
  summary.files = {RippedFile(1, 300), aborted};
  EXPECT_EQ(SummaryText(summary),
            "track  frames  CRC32     AR v1     AR v2     jitter  retries  complete\n"
            "   01     300  0000ABCD  12345678  9ABCDEF0       0        0  yes\n"
            "   07    3000  0000ABCD  -         -              3       12  NO: FileAborted\n"
            "1 of 2 files complete; cue sheet /m/rip.cue\n");
}

TEST(CliRipReportTest, TheJsonCarriesTheDocumentedKeys) {
  RipSummary summary;
  summary.cueSheet = "/m/rip.cue";
  FileResult jittered = RippedFile(2, 75);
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
