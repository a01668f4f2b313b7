// The read offset as a user meets it: --offset on a rip, remembered for the drive model and used
// by the next rip, shown by `drives`, and found by `offset find` from the database's answer,
// against a BIN whose tracks the files are held to byte for byte.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "support/run_process.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

constexpr std::int32_t kFrameBytes = 2352;
// Four tracks; the disc ends at frame 4200.
const std::vector<std::int32_t> kStarts{0, 900, 2400, 3000};
constexpr std::int32_t kLeadOut = 4200;

// disc.cue and disc.bin, and a description file of a drive of `offset` holding them.
std::string WriteDrive(const TempDir& dir, std::int32_t offset, bool overreads,
                       const std::vector<std::int32_t>& starts = kStarts, std::int32_t leadOut = kLeadOut) {
  WriteBin(dir.Path() / "disc.bin", leadOut, 77);
  std::string cue = "FILE \"disc.bin\" BINARY\n";
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::int32_t f = starts[i];
    char line[96];
    std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n    INDEX 01 %02d:%02d:%02d\n", i + 1, f / 4500, f / 75 % 60,
                  f % 75);
    cue += line;
  }
  WriteText(dir.Path() / "disc.cue", cue);
  const std::string name = "drive" + std::to_string(offset) + (overreads ? "o" : "") + ".json";
  WriteText(dir.Path() / name, R"({"disc": {"cue": "disc.cue"}, "profile": {"read_offset_samples": )" +
                                   std::to_string(offset) + R"(, "overreads": )" + (overreads ? "true" : "false") +
                                   "}}");
  return (dir.Path() / name).string();
}

std::vector<std::uint8_t> TrackBytes(const std::vector<std::uint8_t>& bin, std::size_t track,
                                     const std::vector<std::int32_t>& starts = kStarts) {
  const auto leadOut = static_cast<std::int32_t>(bin.size() / kFrameBytes);
  const std::int32_t end = track + 1 < starts.size() ? starts[track + 1] : leadOut;
  return {bin.begin() + std::int64_t{starts[track]} * kFrameBytes, bin.begin() + std::int64_t{end} * kFrameBytes};
}

TEST(CliOffsetProcessTest, AnOffsetGivenOnceIsRememberedForTheDriveModelAndCorrectsEveryRip) {
  TempDir dir;
  const std::string config = "XDG_CONFIG_HOME=" + dir.File("config");
  const std::string image = WriteDrive(dir, 667, false);
  auto bin = ReadBytes(dir.Path() / "disc.bin");
  // A drive of +667 that does not overread reaches neither the disc's first 2036 bytes nor, as
  // no drive may be asked for the lead-out, its last 2668: those are silent in the files.
  std::fill(bin.begin(), bin.begin() + 2036, 0);
  std::fill(bin.end() - 2668, bin.end(), 0);

  const auto expectFiles = [&](const std::string& out) {
    for (std::size_t i = 0; i < kStarts.size(); ++i) {
      SCOPED_TRACE("track " + std::to_string(i + 1));
      char name[32];
      std::snprintf(name, sizeof name, "track%02zu.wav", i + 1);
      EXPECT_TRUE(WavAudio(std::filesystem::path(out) / name) == TrackBytes(bin, i)) << "differs from the BIN";
    }
  };

  const auto given = RunPelorin({"rip", "--image", image, "--out", dir.File("given"), "--offset", "667", "--json"},
                                {config});
  ASSERT_EQ(given.status, 0) << given.err;
  const json setup = json::parse(given.out)["summary"]["setup"];
  EXPECT_EQ(setup["offset"], 667);
  EXPECT_EQ(setup["offset_source"], "--offset");
  EXPECT_EQ(setup["overreads"], false);
  expectFiles(dir.File("given"));
  EXPECT_EQ(ReadText(dir.Path() / "config" / "pelorin" / "drives.conf"),
            "# pelorin: the read offset of each drive model, in samples\n\"PELORIN\" \"VIRTUAL CD-ROM\" +667\n");

  const auto drives = RunPelorin({"drives", "--image", image, "--json"}, {config});
  ASSERT_EQ(drives.status, 0) << drives.err;
  EXPECT_EQ(json::parse(drives.out)["drives"][0]["offset"], 667);
  const auto drivesText = RunPelorin({"drives", "--image", image}, {config});
  EXPECT_NE(drivesText.out.find("   read offset: +667 samples (remembered)\n"), std::string::npos) << drivesText.out;

  const auto remembered = RunPelorin({"rip", "--image", image, "--out", dir.File("remembered"), "--json"}, {config});
  ASSERT_EQ(remembered.status, 0) << remembered.err;
  EXPECT_EQ(json::parse(remembered.out)["summary"]["setup"]["offset_source"], "remembered for this drive model");
  expectFiles(dir.File("remembered"));

  // A file the tool cannot read is named and left alone, and the rip goes on without it.
  WriteText(dir.Path() / "config" / "pelorin" / "drives.conf", "\"PELORIN\" VIRTUAL 667\n");
  const auto broken = RunPelorin({"drives", "--image", image, "--json"}, {config});
  ASSERT_EQ(broken.status, 0) << broken.err;
  EXPECT_EQ(broken.err, "pelorin: " + dir.File("config/pelorin/drives.conf") +
                            ": line 1: expected a quoted text; the offsets in it are not used\n");
  EXPECT_TRUE(json::parse(broken.out)["drives"][0]["offset"].is_null());
  const auto refused = RunPelorin({"rip", "--image", image, "--out", dir.File("refused"), "--offset", "667"}, {config});
  EXPECT_EQ(refused.status, 0) << refused.err;
  EXPECT_NE(refused.err.find("the offset is not remembered: " + dir.File("config/pelorin/drives.conf") + ": line 1"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadText(dir.Path() / "config" / "pelorin" / "drives.conf"), "\"PELORIN\" VIRTUAL 667\n");

  const auto tooFar = RunPelorin({"rip", "--image", image, "--out", dir.File("no"), "--offset", "5881"}, {config});
  EXPECT_EQ(tooFar.status, 2);
  EXPECT_EQ(tooFar.err, "pelorin: --offset: expected a whole number from -5880 to 5880, got '5881' (see 'pelorin help')\n");
}

// A first track no longer than the drive's usual read test, on a drive whose offset keeps it from
// the disc's first frames: the rip still reads what the drive allows, and the rest is silence.
TEST(CliOffsetProcessTest, AShortFirstTrackOnADriveThatCannotReachItsStartIsRippedWithSilence) {
  struct Case {
    std::int32_t firstTrackFrames;
    std::int32_t offset;
    std::size_t silentAtStart;  // 4N bytes short of whole frames: ceil(4N / 2352) frames cannot be asked for
  } const cases[] = {{12, 667, 2 * 2352 - 2668}, {1, 667, 2 * 2352 - 2668}, {12, 5880, 0}, {5, 6, 2352 - 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstTrackFrames) + " frames at +" + std::to_string(c.offset));
    TempDir dir;
    const std::vector<std::int32_t> starts{0, c.firstTrackFrames, c.firstTrackFrames + 600};
    const std::string image = WriteDrive(dir, c.offset, false, starts, c.firstTrackFrames + 1200);
    auto bin = ReadBytes(dir.Path() / "disc.bin");
    std::fill(bin.begin(), bin.begin() + static_cast<std::ptrdiff_t>(c.silentAtStart), 0);
    std::fill(bin.end() - 4 * c.offset, bin.end(), 0);

    const auto rip = RunPelorin({"rip", "--image", image, "--out", dir.File("out"), "--offset",
                                 std::to_string(c.offset), "--json"},
                                {"XDG_CONFIG_HOME=" + dir.File("config")});
    ASSERT_EQ(rip.status, 0) << rip.err;
    const json summary = json::parse(rip.out)["summary"];
    EXPECT_TRUE(summary["run_failure"].is_null()) << summary["run_failure"];
    EXPECT_EQ(summary["setup"]["overreads"], false);
    for (std::size_t i = 0; i < starts.size(); ++i) {
      SCOPED_TRACE("track " + std::to_string(i + 1));
      char name[32];
      std::snprintf(name, sizeof name, "track%02zu.wav", i + 1);
      EXPECT_TRUE(WavAudio(dir.Path() / "out" / name) == TrackBytes(bin, i, starts)) << "differs from the BIN";
    }
  }
}

// The database's answer for the disc, from the BIN's own tracks: v1 in one chunk, v2 in another.
std::string Answer(const ripper::AccurateRipDiscId& id, const std::vector<std::uint8_t>& bin) {
  std::string body;
  const auto put32 = [&](std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) body += static_cast<char>(v >> shift);
  };
  for (const bool v2 : {false, true}) {
    body += static_cast<char>(kStarts.size());
    put32(id.id1);
    put32(id.id2);
    put32(id.cddb);
    for (std::size_t i = 0; i < kStarts.size(); ++i) {
      const auto bytes = TrackBytes(bin, i);
      ripper::AccurateRip sums(static_cast<std::uint32_t>(bytes.size() / 4), i == 0, i + 1 == kStarts.size());
      sums.Add(bytes);
      body += static_cast<char>(v2 ? 5 : 8);
      put32(v2 ? sums.V2() : sums.V1());
      put32(0);
    }
  }
  return body;
}

ripper::AccurateRipDiscId DiscId() { return *ripper::AccurateRipDiscIdOf(AudioLayout(kStarts, kLeadOut)); }

TEST(CliOffsetProcessTest, OffsetFindNamesTheDrivesOffsetFromTheDatabaseAndRemembersIt) {
  LoopbackHttpServer server;
  ASSERT_NE(server.Port(), 0);
  const ripper::AccurateRipDiscId id = DiscId();
  for (const auto& [offset, overreads] : {std::pair{667, false}, std::pair{-1164, true}}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    TempDir dir;
    const std::string image = WriteDrive(dir, offset, overreads);
    server.Serve("/" + id.Path(), {.status = 200, .body = Answer(id, ReadBytes(dir.Path() / "disc.bin"))});
    const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.File("config"),
                                       "PELORIN_ACCURATERIP_URL=" + server.BaseUrl(), "no_proxy=127.0.0.1"};
    const auto found = RunPelorin({"offset", "find", "--image", image, "--json"}, env);
    ASSERT_EQ(found.status, 0) << found.err;
    const json answer = json::parse(found.out);
    EXPECT_EQ(answer["offset"], offset);
    EXPECT_EQ(answer["confidence"], 13);
    // Tracks 2 and 3 inside the disc, then the first; read with ten frames of room either side,
    // frames 0 to 3010 in one pass: the room at the disc's start a frame at a time (a drive that
    // does not overread refuses the first two at +667), the other 3000 in 112 reads of up to 27.
    EXPECT_EQ(answer["tracks_read"], json::parse("[2,3,1]"));
    EXPECT_EQ(answer["agreeing_tracks"], json::parse("[2,3,1]"));
    EXPECT_EQ(answer["tracks_needed"], 2);
    EXPECT_EQ(answer["reads"], 10 + 112);
    EXPECT_EQ(answer["other_offsets"], json::array());
    EXPECT_EQ(answer["remembered_in"], dir.File("config/pelorin/drives.conf"));
    EXPECT_EQ(ReadText(dir.Path() / "config" / "pelorin" / "drives.conf"),
              "# pelorin: the read offset of each drive model, in samples\n\"PELORIN\" \"VIRTUAL CD-ROM\" " +
                  std::string(offset > 0 ? "+" : "") + std::to_string(offset) + "\n");

    const auto text = RunPelorin({"offset", "find", "--image", image}, env);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("read offset " + std::string(offset > 0 ? "+" : "") + std::to_string(offset) +
                            " samples: tracks 2, 3, 1 match the AccurateRip database (confidence 13)\n"),
              std::string::npos)
        << text.out;
  }
}

TEST(CliOffsetProcessTest, ADiscTheDatabaseDoesNotKnowNamesNoOffset) {
  LoopbackHttpServer server;
  ASSERT_NE(server.Port(), 0);
  TempDir dir;
  const std::string image = WriteDrive(dir, 667, false);
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.File("config"),
                                     "PELORIN_ACCURATERIP_URL=" + server.BaseUrl(), "no_proxy=127.0.0.1"};
  const auto unknown = RunPelorin({"offset", "find", "--image", image}, env);
  EXPECT_EQ(unknown.status, 6);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "pelorin: offset find: the disc is not in the AccurateRip database, so nothing names the drive's offset; "
            "try a disc that others have ripped\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "config"));

  // An answer whose checksums no offset gives: a wrong pressing, or a wrong disc.
  const ripper::AccurateRipDiscId id = DiscId();
  auto other = ReadBytes(dir.Path() / "disc.bin");
  for (auto& b : other) b = static_cast<std::uint8_t>(b ^ 0x5A);
  server.Serve("/" + id.Path(), {.status = 200, .body = Answer(id, other)});
  const auto nowhere = RunPelorin({"offset", "find", "--image", image, "--max-offset", "1200"}, env);
  EXPECT_EQ(nowhere.status, 6);
  EXPECT_EQ(nowhere.err,
            "pelorin: offset find: no read offset from -1200 to +1200 samples matches the database on 2 of the tracks "
            "2, 3, 1 (a damaged or unusual disc, or a drive that slips: try another disc)\n");
}

}  // namespace
}  // namespace pelorin::testing
