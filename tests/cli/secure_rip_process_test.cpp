// A secure rip as a user runs it: what the database confirms is read once, what it cannot is
// tested, and a disc the database knows by other checksums ends with a status that says so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

#include "disc_fixtures.h"
#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/accuraterip/accurate_rip_response.h"
#include "ripper/disc/disc_layout.h"
#include "support/run_process.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

constexpr std::int32_t kFrameBytes = 2352;
const std::vector<std::int32_t> kStarts{0, 1200, 2000};
constexpr std::int32_t kLeadOut = 3000;

ripper::DiscLayout Layout() { return AudioLayout(kStarts, kLeadOut); }

// The database's answer for the disc: each track's v1 checksum of the BIN, plus `wrong` (only
// for the track at `wrongIndex`, when given).
std::string Answer(const std::vector<std::uint8_t>& bin, std::uint32_t wrong, std::optional<std::size_t> wrongIndex = {}) {
  std::vector<std::uint32_t> added(kStarts.size(), 0);
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (!wrongIndex || *wrongIndex == i) added[i] = wrong;
  }
  return AccurateRipPressing(bin, kStarts, kLeadOut, 9, {}, added);
}

std::vector<std::uint8_t> WriteDisc(const TempDir& dir) { return WriteAudioDisc(dir.Path(), kStarts, kLeadOut, 31); }

struct SecureCase {
  const char* name;
  std::vector<std::string> options;
  int served;               // -1: no server; 0: the disc's checksums; else those plus this
  int status;
  bool testPass;
  const char* verdict;
};

TEST(CliSecureRipProcessTest, TheDatabaseDecidesWhatIsReadTwice) {
  const SecureCase cases[] = {
      {"confirmed", {}, 0, 0, false, "accurate"},
      {"offline", {"--offline"}, -1, 0, true, "not_verified"},
      {"no database at the address", {}, -1, 0, true, "not_verified"},
      {"other checksums", {}, 1, 5, true, "not_accurate"},
      {"single pass", {"--single-pass", "--offline"}, -1, 0, false, "not_verified"},
  };
  TempDir dir;
  const auto bin = WriteDisc(dir);
  const std::string path = "/" + ripper::AccurateRipDiscIdOf(Layout())->Path();
  for (const SecureCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    std::vector<std::string> env;
    if (c.served >= 0) {
      server.Serve(path, {.status = 200, .body = Answer(bin, static_cast<std::uint32_t>(c.served))});
      env.push_back("PELORIN_ACCURATERIP_URL=" + server.BaseUrl());
    }
    const std::string out = dir.File(std::string("out-") + c.name);
    std::vector<std::string> args{"rip", "--image", dir.File("disc.cue"), "--out", out, "--events"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult rip = RunPelorin(args, env);
    EXPECT_EQ(rip.status, c.status) << rip.err;
    EXPECT_EQ(rip.out.find(R"({"event":"TestPassStart"})") != std::string::npos, c.testPass) << rip.out;
    const json summary = json::parse(rip.out.substr(rip.out.rfind("\n{\"summary\"") + 1))["summary"];
    for (std::size_t i = 0; i < kStarts.size(); ++i) {
      const json& file = summary["files"][i];
      EXPECT_EQ(file["accuraterip"]["verdict"], c.verdict);
      EXPECT_EQ(file["test_crc32"].is_null(), !c.testPass);
      const std::int32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
      EXPECT_EQ(WavAudio(file["file"].get<std::string>()),
                std::vector<std::uint8_t>(bin.begin() + std::int64_t{kStarts[i]} * kFrameBytes,
                                          bin.begin() + std::int64_t{end} * kFrameBytes));
    }
    if (c.status == 5) {
      EXPECT_NE(rip.err.find("do not match the AccurateRip database"), std::string::npos) << rip.err;
    }
  }
}

// The progress of a test pass that reads one track of three counts that track alone, by its
// own number, so that its estimate is of what it still has to read.
TEST(CliSecureRipProcessTest, TheTestPassShowsTheProgressOfTheTracksItReads) {
  TempDir dir;
  const auto bin = WriteDisc(dir);
  LoopbackHttpServer server;
  server.Serve("/" + ripper::AccurateRipDiscIdOf(Layout())->Path(), {.status = 200, .body = Answer(bin, 1, 1)});
  const ProcessResult rip = RunPelorin({"rip", "--image", dir.File("disc.cue"), "--out", dir.File("out")},
                                       {"PELORIN_ACCURATERIP_URL=" + server.BaseUrl()});
  EXPECT_EQ(rip.status, 5) << rip.err;
  const std::size_t copyEnd = rip.out.find("track 03 (3/3) 100%");
  ASSERT_NE(copyEnd, std::string::npos) << rip.out;
  const std::string testPass = rip.out.substr(copyEnd);
  EXPECT_NE(testPass.find("track 02 (1/1) 100%"), std::string::npos) << rip.out;
  EXPECT_EQ(testPass.find("(2/3)"), std::string::npos) << rip.out;
}

// What flac decodes a FLAC file to, as 16-bit little-endian stereo.
std::vector<std::uint8_t> FlacAudio(const std::string& path) {
  const auto raw = RunProcess({"flac", "--silent", "--decode", "--stdout", "--force-raw-format", "--endian=little",
                               "--sign=signed", path})
                       .out;
  return {raw.begin(), raw.end()};
}

// A FLAC rip of frames that read differently each time is mended by re-reads as a WAV rip is,
// once its files are encoded on their threads: decoded, every file holds the disc's own bytes.
TEST(CliSecureRipProcessTest, UnstableFramesAreMendedInFlacFilesAsInWavFiles) {
  if (RunProcess({"flac", "--version"}).status != 0) GTEST_SKIP() << "flac is the oracle";
  TempDir dir;
  const auto bin = WriteDisc(dir);
  WriteText(dir.Path() / "unstable.json", R"({"disc": {"cue": "disc.cue"},
      "faults": {"unstable": [{"first_frame": 1500, "end_frame": 1520, "seed": 5, "samples_per_frame": 16}]}})");
  for (const std::string format : {"wav", "flac"}) {
    SCOPED_TRACE(format);
    const std::string out = dir.File("out-" + format);
    const ProcessResult rip =
        RunPelorin({"rip", "--image", dir.File("unstable.json"), "-o", out, "-f", format, "--offline", "--json"});
    ASSERT_EQ(rip.status, 0) << rip.err;
    const json file = json::parse(rip.out)["summary"]["files"][1];
    EXPECT_FALSE(file["secure"]["reread"].empty());
    EXPECT_TRUE(file["secure"]["unresolved"].empty());
    // Every track, the mended one and those encoded beside it on the other threads.
    for (std::size_t i = 0; i < kStarts.size(); ++i) {
      const std::string track = out + "/track0" + std::to_string(i + 1) + "." + format;
      SCOPED_TRACE(track);
      const std::int32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
      const auto audio = format == "wav" ? WavAudio(track) : FlacAudio(track);
      EXPECT_TRUE(audio == std::vector<std::uint8_t>(bin.begin() + std::int64_t{kStarts[i]} * kFrameBytes,
                                                     bin.begin() + std::int64_t{end} * kFrameBytes));
    }
  }
}

}  // namespace
}  // namespace pelorin::testing
