// What a rip leaves in its folder, run as a user runs it: files under their final names only
// when complete, an older good file kept beside a worse new one, a cue sheet of what is there,
// and a rip log that proves itself.
#include <gtest/gtest.h>

#include <discid/discid.h>

#include <csignal>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kDisc = R"("disc": {"tracks": [{"frames": 1800}, {"frames": 1200}], "seed": 3})";

json LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::string last;
  while (std::getline(in, line)) last = line;
  return json::parse(last);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CliRipFilesProcessTest, ASecondRipThatFailsLeavesTheFirstRipsGoodFileAsItWas) {
  TempDir dir;
  WriteText(dir.Path() / "clean.json", std::string("{") + kDisc + "}");
  // The same disc, with a frame of track 2 that never reads.
  WriteText(dir.Path() / "damaged.json", std::string("{") + kDisc + R"(,
      "faults": {"read_errors": [{"first_frame": 2200, "end_frame": 2201, "failing_attempts": "always"}]}})");
  const fs::path out = dir.Path() / "out";
  const auto first = RunPelorin({"rip", "--image", dir.File("clean.json"), "--out", out.string(), "--json"});
  ASSERT_EQ(first.status, 0) << first.err;
  const auto goodSecond = ReadBytes(out / "track02.wav");
  ASSERT_FALSE(goodSecond.empty());
  EXPECT_FALSE(fs::exists(out / "track02.wav.incomplete"));

  const auto second = RunPelorin({"rip", "--image", dir.File("damaged.json"), "--out", out.string(), "--json",
                                  "--retries", "2"});
  EXPECT_EQ(second.status, 5);
  EXPECT_EQ(second.err, "pelorin: 1 of 2 files failed or are incomplete\n");
  EXPECT_TRUE(ReadBytes(out / "track02.wav") == goodSecond) << "the older file was touched";
  ASSERT_TRUE(fs::exists(out / "track02.wav.incomplete"));
  EXPECT_FALSE(fs::exists(out / "track01.wav.incomplete"));

  const json summary = json::parse(second.out)["summary"];
  EXPECT_EQ(summary["complete"], false);
  EXPECT_EQ(summary["log"], (out / "rip.log").string());
  const json& done = summary["files"][0];
  EXPECT_EQ(done["place"], "final");
  EXPECT_EQ(done["written_as"], (out / "track01.wav").string());
  const json& failed = summary["files"][1];
  EXPECT_EQ(failed["place"], "marked");
  EXPECT_EQ(failed["written_as"], (out / "track02.wav.incomplete").string());
  EXPECT_EQ(failed["older_file_kept"], true);
  EXPECT_EQ(failed["complete"], false);
  ASSERT_FALSE(failed["failed_block_frames"].empty());
  for (const json& frame : failed["failed_block_frames"]) {
    EXPECT_LE(frame.get<int>(), 2200);
    EXPECT_GT(frame.get<int>() + 27, 2200);
  }

  // The sheet names what this rip put in place, and nothing else.
  const std::string cue = ReadText(out / "rip.cue");
  EXPECT_TRUE(Contains(cue, "FILE \"track01.wav\" WAVE\n")) << cue;
  EXPECT_FALSE(Contains(cue, "track02")) << cue;
  const std::string log = ReadText(out / "rip.log");
  EXPECT_TRUE(Contains(log, "  File:            " + (out / "track02.wav.incomplete").string() +
                                " (under its marked name; the older " + (out / "track02.wav").string() +
                                " was left as it was)\n"))
      << log;
  EXPECT_TRUE(Contains(log, "  Outcome:         incomplete: " + failed["problem"].get<std::string>() + "\n")) << log;
  EXPECT_EQ(RunPelorin({"verify-log", (out / "rip.log").string()}).status, 0);

  // The text summary says the same to a person.
  const auto text = RunPelorin({"rip", "--image", dir.File("damaged.json"), "--out", out.string(), "--retries", "2"});
  EXPECT_EQ(text.status, 5);
  EXPECT_TRUE(Contains(text.out, "track 02 is left as " + (out / "track02.wav.incomplete").string() + "; the older " +
                                     (out / "track02.wav").string() + " is as it was\n"))
      << text.out;
  EXPECT_TRUE(ReadBytes(out / "track02.wav") == goodSecond);
}

TEST(CliRipFilesProcessTest, AnInterruptLeavesNoIncompleteFileUnderAFinalName) {
  TempDir dir;
  // Four times single speed: the first file takes two seconds, and the second is still being read
  // when the signal comes.
  WriteText(dir.Path() / "slow.json", R"({"disc": {"tracks": [{"frames": 600}, {"frames": 1800}], "seed": 5},
                                          "profile": {"simulated_read_speed": 4}})");
  const fs::path out = dir.Path() / "out";
  const auto result = RunAndSignalAt(PelorinArgs({"rip", "--image", dir.File("slow.json"), "--out", out.string(), "--events"}),
                                     "\"event\":\"ExtractingFileEnd\"", SIGINT);
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "pelorin: interrupted: 1 of 2 files failed or are incomplete\n");
  const json files = LastLine(result.out)["summary"]["files"];
  EXPECT_EQ(files[0]["place"], "final");
  EXPECT_EQ(files[1]["place"], "marked");
  EXPECT_EQ(files[1]["problem"], "cancelled");
  EXPECT_EQ(files[1]["failure"], "Cancelled");

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".pelorin.lock", "rip.cue", "rip.html", "rip.log", "rip.m3u", "track01.wav",
                                              "track02.wav.incomplete"}));
  const std::string cue = ReadText(out / "rip.cue");
  EXPECT_TRUE(Contains(cue, "FILE \"track01.wav\" WAVE\n")) << cue;
  EXPECT_FALSE(Contains(cue, "track02")) << cue;
  const std::string log = ReadText(out / "rip.log");
  EXPECT_TRUE(Contains(log, "\nTrack 02\n  File:            " + (out / "track02.wav.incomplete").string() +
                                " (under its marked name)\n"))
      << log;
  EXPECT_TRUE(Contains(log, "  Outcome:         incomplete: cancelled\n")) << log;
  EXPECT_EQ(RunPelorin({"verify-log", (out / "rip.log").string()}).status, 0);
}

std::string FreedbId(int first, int last, std::int32_t leadOut, const std::vector<std::int32_t>& starts) {
  std::unique_ptr<DiscId, decltype(&discid_free)> disc(discid_new(), &discid_free);
  int offsets[100] = {};
  offsets[0] = leadOut + 150;
  for (std::size_t i = 0; i < starts.size(); ++i) offsets[first + static_cast<int>(i)] = starts[i] + 150;
  if (discid_put(disc.get(), first, last, offsets) == 0) return "refused";
  std::string id = discid_get_freedb_id(disc.get());
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

// A one-track disc's CDDB identifier starts with a zero, which the sheet must keep.
TEST(CliRipFilesProcessTest, TheCueSheetsDiscIdIsTheEightDigitCddbIdentifier) {
  TempDir dir;
  WriteText(dir.Path() / "one.json", R"({"disc": {"tracks": [{"frames": 1800}], "seed": 9}})");
  const fs::path out = dir.Path() / "out";
  const auto result = RunPelorin({"rip", "--image", dir.File("one.json"), "--out", out.string(), "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string expected = FreedbId(1, 1, 1800, {0});
  ASSERT_EQ(expected.size(), 8u);
  ASSERT_EQ(expected[0], '0');
  const std::string cue = ReadText(out / "rip.cue");
  EXPECT_EQ(cue.rfind("REM DISCID " + expected + "\nREM MUSICBRAINZ_DISCID " + LibdiscidId(1, 1, 1800, {0}) + "\n", 0), 0u)
      << cue;
  const json summary = json::parse(result.out)["summary"];
  EXPECT_EQ(summary["disc"]["cddb_id"], expected);
  EXPECT_EQ(summary["disc"]["tracks"].size(), 1u);
  EXPECT_EQ(summary["setup"]["vendor"], "PELORIN");
  EXPECT_EQ(summary["setup"]["jitter_mode"], "always");
  EXPECT_EQ(summary["setup"]["overlap"], 1);
  EXPECT_TRUE(Contains(ReadText(out / "rip.log"), "\n  CDDB:            " + expected + "\n"));
}

TEST(CliRipFilesProcessTest, VerifyLogSaysWhetherTheLogIsAsTheRipWroteIt) {
  TempDir dir;
  const fs::path out = dir.Path() / "out";
  ASSERT_EQ(RunPelorin({"rip", "--virtual", "--tracks", "4", "--out", out.string(), "--json"}).status, 0);
  const fs::path log = out / "rip.log";
  const std::string text = ReadText(log);
  ASSERT_EQ(text.rfind("pelorin 1.4 rip log\nDate: ", 0), 0u) << text;

  const auto good = RunPelorin({"verify-log", log.string()});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.out.rfind(log.string() + ": the log checksum verifies (", 0), 0u) << good.out;

  std::string edited = text;
  edited[edited.find("Copy CRC:") + 19] ^= 1;
  WriteText(dir.Path() / "edited.log", edited);
  WriteText(dir.Path() / "truncated.log", text.substr(0, text.size() / 2));
  struct Case {
    std::string file;
    int status;
    std::string err;
  } const cases[] = {
      {dir.File("edited.log"), 1,
       "pelorin: " + dir.File("edited.log") + ": the checksum does not match: the log was edited or truncated\n"},
      {dir.File("truncated.log"), 1,
       "pelorin: " + dir.File("truncated.log") + ": no checksum line: not a rip log, or cut before its end\n"},
      {dir.File("absent.log"), 2, "pelorin: " + dir.File("absent.log") + ": cannot be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto result = RunPelorin({"verify-log", c.file});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(RunPelorin({"verify-log"}).err, "pelorin: verify-log needs a log file (see 'pelorin help')\n");
}

}  // namespace
}  // namespace pelorin::testing
