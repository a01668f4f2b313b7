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

TEST(CliRipReportTest, TheTableGivesEachFileItsLineVerdictAndReasonAndSaysWhereTheFilesAre) {
  RipSummary summary;
  summary.cueSheet = "/m/rip.cue";
  summary.log = "/m/rip.log";
  FileResult accurate = RippedFile(1, 300);
  accurate.accurateRip = {.kind = ripper::AccurateRipVerdict::Kind::Accurate, .version = 2, .confidence = 12,
                          .totalConfidence = 15, .reason = {}};
  FileResult aborted = RippedFile(7, 3000);
  aborted.progress->failure = FileAborted;
  aborted.progress->retries = 12;
  aborted.progress->jitterCorrected = 3;
  aborted.accurateRipV1.reset();
  aborted.accurateRipV2.reset();
  aborted.place = {.kind = ripper::FilePlace::Kind::Marked, .olderKept = true, .problem = {}};
  aborted.writtenAs = "/m/t7.wav.incomplete";
  summary.files = {accurate, aborted};
  EXPECT_EQ(SummaryText(summary),
            "track  frames  CRC32     AR v1     AR v2     AccurateRip          jitter  retries  complete\n"
            "   01     300  0000ABCD  12345678  9ABCDEF0  accurate v2 (12/15)       0        0  yes\n"
            "   07    3000  0000ABCD  -         -         -                         3       12  NO: stopped before its end\n"
            "track 07 is left as /m/t7.wav.incomplete; the older /m/t7.wav is as it was\n"
            "CUETools database: not verified: not asked\n"
            "1 of 2 files complete; cue sheet /m/rip.cue; log /m/rip.log\n");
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

  // A complete file that could not take its name is not delivered, and says why.
  FileResult blocked = RippedFile(3, 75);
  blocked.place = {.kind = ripper::FilePlace::Kind::Marked, .olderKept = false, .problem = "cannot take its final name: Is a directory"};
  blocked.writtenAs = "/m/t3.wav.incomplete";
  summary.files = {blocked};
  const auto placed = nlohmann::json::parse(SummaryJson(summary)).at("summary").at("files").at(0);
  EXPECT_EQ(placed.at("written_as"), "/m/t3.wav.incomplete");
  EXPECT_EQ(placed.at("place"), "marked");
  EXPECT_EQ(placed.at("complete"), false);
  EXPECT_EQ(placed.at("problem"), "cannot take its final name: Is a directory");

  summary.runFailure = BufferInitError;
  EXPECT_EQ(nlohmann::json::parse(SummaryJson(summary))["summary"]["run_failure"], "BufferInitError");
}

// The same facts as the rip log: how the rip was set up, the disc, and per file where it lies,
// its levels, its test and its verdict, and where the drive failed.
TEST(CliRipReportTest, TheJsonCarriesTheSetupTheDiscAndEveryFactOfAFile) {
  RipSummary summary;
  summary.cueSheet = "/m/rip.cue";
  summary.log = "/m/rip.log";
  summary.setup.vendor = "ACME";
  summary.setup.product = "CD-ROM 52X";
  summary.setup.readOffset = {.samples = -30, .source = ripper::OffsetSource::Given, .overreads = false};
  summary.setup.jitterMode = "always";
  summary.setup.overlap = 1;
  summary.setup.blocks = 27;
  summary.setup.retries = 5;
  summary.setup.secure = true;
  summary.setup.cddbId = "0A02B803";
  summary.setup.musicBrainzLookup = "not asked (--offline)";
  summary.codes = {.starts = {{2, 850}},
                   .indexes = {{2, {{2, 1200}}}},
                   .catalog = "0602517484085",
                   .isrcs = {{2, "USRC17607839"}},
                   .source = "with the audio (READ CD, formatted Q), no read of its own",
                   .unseen = {"the catalogue number"}};
  FileResult file = RippedFile(2, 300);
  file.levels.peak = 32767;
  file.preEmphasis = true;
  file.secure = {.tested = true, .testCrc32 = 0x0000ABCEu, .reread = {{1100, 1127}}, .unresolved = {{1110, 1111}}};
  file.accurateRip = {.kind = ripper::AccurateRipVerdict::Kind::NotInDatabase, .version = 0, .confidence = 0,
                      .totalConfidence = 0, .reason = {}};
  file.progress->failedBlocks = 1;
  file.progress->failedBlockFrames = {1100};
  summary.files = {file};
  ripper::DiscLayout disc;
  disc.tracks = {{.number = 2, .start = 1000, .length = 300, .audio = true, .copyPermitted = true, .preEmphasis = true}};
  disc.leadOut = 1300;

  const auto s = nlohmann::json::parse(SummaryJson(summary, &disc)).at("summary");
  EXPECT_EQ(s.at("log"), "/m/rip.log");
  EXPECT_EQ(s.at("setup"), nlohmann::json::parse(R"({"vendor":"ACME","product":"CD-ROM 52X","offset":-30,
      "offset_source":"--offset","overreads":false,"cache":"","secure":true,"jitter_mode":"always","overlap":1,
      "blocks":27,"retries":5,"speed":0})"));
  EXPECT_EQ(s.at("disc"), nlohmann::json::parse(R"j({"cddb_id":"0A02B803","musicbrainz_id":null,"accuraterip_id":null,
      "accuraterip_lookup":null,"musicbrainz_lookup":"not asked (--offline)","musicbrainz_release_id":null,
      "cover_art":null,"catalog":"0602517484085","leadout":1300,
      "subchannel":"with the audio (READ CD, formatted Q), no read of its own","unseen":["the catalogue number"],
      "tracks":[{"number":2,"start":1000,"length":300,"audio":true,"copy_permitted":true,"pre_emphasis":true,
      "pregap_start":850,"indexes":[{"number":2,"start":1200}],"isrc":"USRC17607839"}]})j"));
  const auto& f = s.at("files").at(0);
  EXPECT_EQ(f.at("written_as"), "/m/t2.wav");
  EXPECT_EQ(f.at("place"), "final");
  EXPECT_EQ(f.at("older_file_kept"), false);
  EXPECT_EQ(f.at("peak"), 32767);
  EXPECT_EQ(f.at("pre_emphasis"), true);
  EXPECT_EQ(f.at("test_crc32"), "0000ABCE");
  EXPECT_EQ(f.at("crc32_matches_test"), false);
  EXPECT_EQ(f.at("accuraterip"), nlohmann::json::parse(R"({"verdict":"not_in_database","version":0,"confidence":0,
      "total_confidence":0,"text":"not in the database","other_pressings":[]})"));
  EXPECT_EQ(f.at("failed_block_frames"), nlohmann::json::parse("[1100]"));
  EXPECT_EQ(f.at("read_failure_frames"), nlohmann::json::parse("[]"));
  EXPECT_EQ(f.at("secure"), nlohmann::json::parse(R"({"tested":true,"reread":[{"first":1100,"end":1127}],
      "unresolved":[{"first":1110,"end":1111}]})"));
  EXPECT_EQ(f.at("complete"), false);
  EXPECT_EQ(f.at("problem"), "1 unreadable block(s)");
}

}  // namespace
}  // namespace pelorin::cli
