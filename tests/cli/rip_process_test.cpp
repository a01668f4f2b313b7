// Rips run as a user runs them: the files, their audio, the summary, the events and the exit
// status.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "disc_fixtures.h"
#include "cd/frame_sizes.h"
#include "emulator/disc/disc_image.h"
#include "ripper/output/crc32.h"
#include "ripper/output/id3_reader.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

std::vector<std::uint8_t> DiscAudio(const emulator::DiscImage& disc, std::int32_t start, std::int32_t end) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - start) * kFrameBytes);
  EXPECT_TRUE(disc.ReadStream(std::int64_t{start} * kFrameBytes, bytes.data(), bytes.size()));
  return bytes;
}

std::string Soxi(const std::string& flag, const std::filesystem::path& file) {
  const auto result = RunProcess({"soxi", flag, file.string()});
  return result.status == 0 ? result.out : "soxi failed: " + result.err;
}

std::vector<json> JsonLines(const std::string& text) {
  std::vector<json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// The README's main job: the built-in sample disc ripped on the virtual drive.
TEST(CliRipProcessTest, TheSampleDiscRipsToWavFilesHoldingTheDiscsFrames) {
  TempDir dir;
  const auto out = dir.Path() / "sample";
  const auto result = RunPelorin({"rip", "--virtual", "--out", out.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const auto disc = emulator::DiscImage::Sample();
  const auto& tracks = disc->Tracks();
  ASSERT_EQ(tracks.size(), 5u);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "track%02zu.wav", i + 1);
    SCOPED_TRACE(name);
    const auto file = out / name;
    // A track runs to the next track's start, as the table of contents measures it.
    const std::int32_t end = i + 1 < tracks.size() ? tracks[i + 1].start : disc->LeadOut();
    const std::int32_t frames = end - tracks[i].start;
    EXPECT_EQ(Soxi("-r", file), "44100\n");
    EXPECT_EQ(Soxi("-c", file), "2\n");
    EXPECT_EQ(Soxi("-b", file), "16\n");
    EXPECT_EQ(Soxi("-s", file), std::to_string(frames * 588) + "\n");
    const auto audio = WavAudio(file);
    ASSERT_TRUE(audio == DiscAudio(*disc, tracks[i].start, end)) << "the audio differs from the disc's frames";

    // The summary line of the track carries its frames and the CRC32 of exactly that audio.
    ripper::Crc32 crc;
    crc.Add(audio);
    char crcText[9];
    std::snprintf(crcText, sizeof crcText, "%08X", crc.Value());
    char line[64];
    std::snprintf(line, sizeof line, "   %02zu %7d  %s  ", i + 1, frames, crcText);
    EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
  }
  EXPECT_NE(result.out.find("5 of 5 files complete; cue sheet " + (out / "rip.cue").string()), std::string::npos);
  // Not a terminal: plain progress lines, never the redrawn bar.
  EXPECT_NE(result.out.find("track 01 (1/5) 100%"), std::string::npos);
  EXPECT_EQ(result.out.find('\r'), std::string::npos);

  const std::string cue = ReadText(out / "rip.cue");
  // Track 2's pregap ends track 1's file, where the table of contents puts it.
  EXPECT_NE(cue.find("  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 00 00:40:00\nFILE \"track02.wav\" WAVE\n"
                     "    INDEX 01 00:00:00\n"),
            std::string::npos)
      << cue;
}

TEST(CliRipProcessTest, FlacDecodesToExactlyTheAudioOfTheWavRip) {
  if (RunProcess({"flac", "--version"}).status != 0) GTEST_SKIP() << "flac is not installed";
  TempDir dir;
  const auto wav = RunPelorin({"rip", "--virtual", "--tracks", "2,4", "--out", dir.File("wav"), "--json"});
  ASSERT_EQ(wav.status, 0) << wav.err;
  const auto flac = RunPelorin({"rip", "--virtual", "--tracks", "2,4", "--out", dir.File("flac"), "--format", "flac", "--json"});
  ASSERT_EQ(flac.status, 0) << flac.err;
  for (const char* track : {"track02", "track04"}) {
    SCOPED_TRACE(track);
    const std::string decoded = dir.File(std::string(track) + "-decoded.wav");
    ASSERT_EQ(RunProcess({"flac", "--silent", "-d", "-o", decoded, dir.File("flac/" + std::string(track) + ".flac")}).status, 0);
    const auto expected = WavAudio(dir.File("wav/" + std::string(track) + ".wav"));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(WavAudio(decoded) == expected);
  }
  // Both rips report the same checksums: they saw the same audio.
  const json a = json::parse(wav.out)["summary"]["files"];
  const json b = json::parse(flac.out)["summary"]["files"];
  for (std::size_t i = 0; i < 2; ++i) {
    for (const char* key : {"frames", "crc32", "accuraterip_v1", "accuraterip_v2"}) EXPECT_EQ(a[i][key], b[i][key]) << key;
  }
  EXPECT_NE(ReadText(dir.File("flac/rip.cue")).find("FILE \"track02.flac\" WAVE"), std::string::npos);
}

// libmp3lame is part of the tool, so no program is looked for on PATH; lame only judges the
// files here, by decoding them to their track's exact length, as the LAME tag tells it.
TEST(CliRipProcessTest, Mp3FilesNeedNoProgramAndCarryTheirTagsAndLength) {
  if (RunProcess({"lame", "--version"}).status != 0) GTEST_SKIP() << "lame is the decoder";
  TempDir dir;
  const auto result = RunPelorin({"rip", "--virtual", "--tracks", "4", "--out", dir.Path().string(), "-f", "mp3",
                                  "--offline"},
                                 {"PATH=/nonexistent"});
  ASSERT_EQ(result.status, 0) << result.err;
  // Nothing of the encoder's own chatter.
  EXPECT_EQ(result.err, "");
  const auto mp3 = ReadBytes(dir.Path() / "track04.mp3");
  std::string error;
  const auto tag = ReadId3Tag(mp3, error);
  ASSERT_EQ(error, "");
  const auto disc = emulator::DiscImage::Sample();
  const auto& tracks = disc->Tracks();
  std::vector<std::int32_t> starts;
  for (const auto& track : tracks) starts.push_back(track.start);
  const std::map<std::string, std::string> frames(tag.frames.begin(), tag.frames.end());
  EXPECT_EQ(frames.at("TRCK"), "4/5");
  EXPECT_EQ(frames.at("TXXX:MusicBrainz Disc Id"), LibdiscidId(1, 5, disc->LeadOut(), starts));
  EXPECT_NE(ReadText(dir.Path() / "rip.cue").find("FILE \"track04.mp3\" MP3"), std::string::npos);

  const std::string decoded = dir.File("track04-decoded.wav");
  ASSERT_EQ(RunProcess({"lame", "--quiet", "--decode", (dir.Path() / "track04.mp3").string(), decoded}).status, 0);
  EXPECT_EQ(WavAudio(decoded).size(), static_cast<std::size_t>(tracks[4].start - tracks[3].start) * kFrameBytes);
}

// Drive faults the engine recovers from: a read that lands a whole frame late and a read that
// fails once. The disc is long enough for the drive's read test at frame 1500.
constexpr const char* kRecoverable = R"({
  "disc": {"tracks": [{"frames": 1800}, {"frames": 1200}], "seed": 3},
  "faults": {
    "jitter": [{"first_frame": 100, "end_frame": 130, "shift_bytes": 2352, "reads": 1}],
    "read_errors": [{"first_frame": 2200, "end_frame": 2201, "failing_attempts": 1}]
  }
})";
// The same disc with a frame that never reads.
constexpr const char* kUnreadable = R"({
  "disc": {"tracks": [{"frames": 1800}, {"frames": 1200}], "seed": 3},
  "faults": {"read_errors": [{"first_frame": 2200, "end_frame": 2201, "failing_attempts": "always"}]}
})";

std::vector<std::string> FaultRip(const std::string& image, const std::string& out) {
  return {"rip", "--image", image, "--out", out, "--events", "--jitter-mode", "always", "--overlap", "4", "--blocks", "20"};
}

TEST(CliRipProcessTest, RecoveredFaultsShowInTheEventsAndTheSummaryAndTheRipIsComplete) {
  TempDir dir;
  WriteText(dir.Path() / "recoverable.json", kRecoverable);
  const auto result = RunPelorin(FaultRip(dir.File("recoverable.json"), dir.File("out")));
  ASSERT_EQ(result.status, 0) << result.err;
  const auto lines = JsonLines(result.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), json({{"event", "ExtractionStart"}}));
  EXPECT_EQ(lines[1]["event"], "ExtractingFileStart");
  EXPECT_EQ(lines[1]["start"], 0);
  EXPECT_EQ(lines[1]["end"], 1800);
  EXPECT_EQ(lines[1]["queue_id"], 1);
  // The control writes under a name of its own; the file takes its final one once it is complete.
  const std::filesystem::path written = lines[1]["file"].get<std::string>();
  EXPECT_EQ(written.parent_path(), dir.Path() / "out");
  EXPECT_TRUE(std::regex_match(written.filename().string(), std::regex(R"(\.track01\.wav\.[0-9a-f]{8}\.incomplete)"))) << written;
  std::vector<std::string> statuses;
  for (const json& line : lines) {
    if (line.contains("event") && line["event"] == "ExtractionStatus" && line["status_name"] != "ReadingData") {
      statuses.push_back(line["status_name"]);
      const std::map<std::string, int> numbers{
          {"JitterDetected", 0}, {"JitterCorrected", 1}, {"SpeedAdjusted", 3}, {"ReadFailed", 4}, {"RetryRead", 5}};
      EXPECT_EQ(line["status"], numbers.at(line["status_name"])) << line;
      EXPECT_TRUE(line["frame"].is_number_integer());
    }
  }
  // The block's first retry goes at the rip's speed: nothing slowed, nothing to give back.
  EXPECT_EQ(statuses, (std::vector<std::string>{"JitterDetected", "JitterCorrected", "ReadFailed", "RetryRead"}));
  EXPECT_EQ(lines[lines.size() - 2], json({{"event", "ExtractionEnd"}}));
  const json summary = lines.back()["summary"];
  EXPECT_EQ(summary["complete"], true);
  EXPECT_EQ(summary["files"][0]["jitter_corrections"], 1);
  EXPECT_EQ(summary["files"][1]["retries"], 1);
  EXPECT_EQ(summary["files"][1]["complete"], true);

  // The corrected rip holds exactly the audio of a rip without faults.
  WriteText(dir.Path() / "clean.json", R"({"disc": {"tracks": [{"frames": 1800}, {"frames": 1200}], "seed": 3}})");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("clean.json"), "--out", dir.File("clean"), "--json"}).status, 0);
  for (const char* name : {"track01.wav", "track02.wav"}) {
    EXPECT_TRUE(WavAudio(dir.File(std::string("out/") + name)) == WavAudio(dir.File(std::string("clean/") + name))) << name;
  }
}

// Out of the box the tool compares every block's overlap, so a drive that slips still gives
// the disc's bytes; --burst compares nothing and reads every frame once.
TEST(CliRipProcessTest, ARipChecksEveryOverlapUnlessToldToBurst) {
  TempDir dir;
  const char* disc = R"("disc": {"tracks": [{"frames": 1800}, {"frames": 1200}], "seed": 5})";
  WriteText(dir.Path() / "clean.json", std::string("{") + disc + "}");
  WriteText(dir.Path() / "slipping.json", std::string("{") + disc + R"(,
      "faults": {"jitter": [{"first_frame": 300, "end_frame": 1700, "shift_bytes": -8, "reads": "always"},
                            {"first_frame": 1900, "end_frame": 2500, "shift_bytes": 588, "reads": "always"}]}})");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("clean.json"), "--out", dir.File("clean"), "--json"}).status, 0);

  const auto checked = RunPelorin({"rip", "--image", dir.File("slipping.json"), "--out", dir.File("checked"), "--json"});
  ASSERT_EQ(checked.status, 0) << checked.err;
  const json files = json::parse(checked.out)["summary"]["files"];
  EXPECT_GT(files[0]["jitter_corrections"], 0);
  EXPECT_EQ(files[0]["jitter_errors"], 0);
  for (const char* name : {"track01.wav", "track02.wav"}) {
    EXPECT_TRUE(ReadBytes(dir.Path() / "checked" / name) == ReadBytes(dir.Path() / "clean" / name)) << name;
  }

  const auto burst =
      RunPelorin({"rip", "--image", dir.File("slipping.json"), "--out", dir.File("burst"), "--burst", "--json"});
  ASSERT_EQ(burst.status, 0) << burst.err;
  EXPECT_EQ(json::parse(burst.out)["summary"]["files"][0]["jitter_detected"], 0);
  EXPECT_FALSE(ReadBytes(dir.Path() / "burst" / "track01.wav") == ReadBytes(dir.Path() / "clean" / "track01.wav"));
}

TEST(CliRipProcessTest, AnUnreadableFrameMakesTheRipIncompleteAndTheStatusSaysSo) {
  TempDir dir;
  WriteText(dir.Path() / "unreadable.json", kUnreadable);
  const auto result = RunPelorin(FaultRip(dir.File("unreadable.json"), dir.File("out")));
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "pelorin: 1 of 2 files failed or are incomplete\n");
  const auto lines = JsonLines(result.out);
  bool retryFailed = false;
  for (const json& line : lines) retryFailed = retryFailed || (line.value("status_name", "") == "RetryFailed");
  EXPECT_TRUE(retryFailed);
  const json files = lines.back()["summary"]["files"];
  EXPECT_EQ(files[0]["complete"], true);
  EXPECT_EQ(files[1]["complete"], false);
  // The frame lies in the overlap of two blocks, and each of them gives up on it.
  EXPECT_EQ(files[1]["failed_blocks"], 2);
  EXPECT_EQ(files[1]["problem"], "2 unreadable block(s)");

  // The text summary says the same to a person.
  const auto text = RunPelorin({"rip", "--image", dir.File("unreadable.json"), "--out", dir.File("text")});
  EXPECT_EQ(text.status, 5);
  EXPECT_NE(text.out.find(" unreadable block(s)\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("1 of 2 files complete"), std::string::npos);
}

TEST(CliRipProcessTest, AnInterruptCancelsTheRipAndLeavesAValidPartialFile) {
  TempDir dir;
  // A drive reading at twice single speed, so the rip is still going when the signal comes.
  WriteText(dir.Path() / "slow.json", R"({"disc": {"tracks": [{"frames": 1800}, {"frames": 1800}], "seed": 5},
                                          "profile": {"simulated_read_speed": 2}})");
  const auto result = RunAndSignalAt(PelorinArgs({"rip", "--image", dir.File("slow.json"), "--out", dir.File("out"), "--events"}),
                                     "\"event\":\"ExtractingFileStart\"", SIGINT);
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "pelorin: interrupted: 2 of 2 files failed or are incomplete\n");
  const auto lines = JsonLines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[lines.size() - 2], json({{"event", "ExtractionEnd"}}));
  const json files = lines.back()["summary"]["files"];
  EXPECT_EQ(files[0]["problem"], "cancelled");
  EXPECT_EQ(files[1]["problem"], "not reached");
  // What was read before the cancel is a WAV file whose header tells its true length.
  const std::int32_t frames = files[0]["frames"];
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, 1800);
  EXPECT_EQ(Soxi("-s", dir.Path() / "out" / "track01.wav.incomplete"), std::to_string(frames * 588) + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / "track01.wav"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out" / "track02.wav"));
}

TEST(CliRipProcessTest, AFileThatCannotTakeItsNameIsReportedAndTheOthersAreRipped) {
  TempDir dir;
  // A folder where the second file should end.
  std::filesystem::create_directories(dir.Path() / "track02.wav" / "inside");
  const auto result = RunPelorin({"rip", "--virtual", "--tracks", "1-3", "--out", dir.Path().string(), "--json"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "pelorin: 1 of 3 files failed or are incomplete\n");
  const json files = json::parse(result.out)["summary"]["files"];
  EXPECT_EQ(files[0]["complete"], true);
  EXPECT_EQ(files[1]["complete"], false);
  EXPECT_EQ(files[1]["problem"], "cannot take its final name: " + (dir.Path() / "track02.wav").string() + " is a folder");
  EXPECT_EQ(files[1]["written_as"], (dir.Path() / "track02.wav.incomplete").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "track02.wav" / "inside"));
  EXPECT_EQ(files[2]["complete"], true);
}

TEST(CliRipProcessTest, ARangeRipsExactlyItsFrames) {
  TempDir dir;
  const auto result = RunPelorin({"rip", "--virtual", "--range", "3000:3300", "--out", dir.Path().string(), "--name", "cut%d", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto disc = emulator::DiscImage::Sample();
  EXPECT_TRUE(WavAudio(dir.Path() / "cut1.wav") == DiscAudio(*disc, 3000, 3300));
  const json file = json::parse(result.out)["summary"]["files"][0];
  EXPECT_EQ(file["frames"], 300);
  EXPECT_TRUE(file["accuraterip_v1"].is_null());
}

TEST(CliRipProcessTest, BadInputIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  WriteText(dir.Path() / "a-file", "x");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } const cases[] = {
      {{"--tracks", "9"}, 2, "pelorin: --tracks: track 9 is not on the disc, which has tracks 1 to 5\n"},
      {{"--range", "5"}, 2, "pelorin: --range '5': expected START:END"},
      {{"--range", "15000:15226"}, 2, "pelorin: --range 15000:15226: the disc ends at frame 15225\n"},
      {{"--name", "../escape%02d"}, 2, "pelorin: --name '../escape%02d': a name may not contain '..'"},
      {{"--name", "a/.b/x%02d"}, 2, "pelorin: --name 'a/.b/x%02d': a name or folder may not start with '.'"},
      {{"--name", "%s%d"}, 2, "pelorin: --name '%s%d': only %d"},
      {{"--image", dir.File("absent.cue")}, 2, "pelorin: --image "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args{"rip", "--out", dir.File("never")};
    if (c.args[0] != "--image") args.push_back("--virtual");
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = RunPelorin(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("never")));
  }
  // A folder that cannot be made.
  const auto blocked = RunPelorin({"rip", "--virtual", "--out", dir.File("a-file/sub")});
  EXPECT_EQ(blocked.status, 2);
  EXPECT_EQ(blocked.err.rfind("pelorin: --out ", 0), 0u) << blocked.err;
}

}  // namespace
}  // namespace pelorin::testing
