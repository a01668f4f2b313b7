// Audio hidden before track 1, in its pregap: left alone unless asked for, and then ripped as
// track 0 byte for byte as the disc holds it, opening track 1 in the cue sheet.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

constexpr std::size_t kFrameBytes = 2352;

// 300 frames before track 1, then tracks of 600 and 400 frames.
constexpr const char* kSheet =
    "FILE \"disc.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:04:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 00:12:00\n";

std::vector<std::uint8_t> Frames(const std::vector<std::uint8_t>& bin, std::size_t first, std::size_t end) {
  return {bin.begin() + static_cast<std::ptrdiff_t>(first * kFrameBytes),
          bin.begin() + static_cast<std::ptrdiff_t>(end * kFrameBytes)};
}

TEST(CliHiddenTrackProcessTest, TrackZeroIsTheHiddenAudioByteForByteAndOpensTrackOne) {
  TempDir dir;
  WriteBin(dir.Path() / "disc.bin", 1300, 11);
  WriteText(dir.Path() / "disc.cue", kSheet);
  const std::vector<std::uint8_t> bin = ReadBytes(dir.Path() / "disc.bin");

  // Not asked for: the tracks as the table gives them, and a word on what was left.
  const auto plain = RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", dir.File("plain"), "--offline"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "plain" / "track00.wav"));
  EXPECT_NE(plain.err.find("300 frames before track 1"), std::string::npos) << plain.err;

  const auto rip =
      RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", dir.File("out"), "-t", "0-", "--offline", "--json"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  EXPECT_EQ(WavAudio(dir.Path() / "out" / "track00.wav"), Frames(bin, 0, 300));
  EXPECT_EQ(WavAudio(dir.Path() / "out" / "track01.wav"), Frames(bin, 300, 900));
  EXPECT_EQ(WavAudio(dir.Path() / "out" / "track02.wav"), Frames(bin, 900, 1300));
  const auto files = nlohmann::json::parse(rip.out)["summary"]["files"];
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0]["number"], 0);
  EXPECT_EQ(files[0]["hidden_track"], true);
  EXPECT_EQ(files[0]["complete"], true);

  const std::string cue = ReadText(dir.Path() / "out" / "rip.cue");
  EXPECT_EQ(cue.substr(cue.find("FILE")),
            "FILE \"track00.wav\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    INDEX 00 00:00:00\n"
            "FILE \"track01.wav\" WAVE\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track02.wav\" WAVE\n"
            "  TRACK 02 AUDIO\n"
            "    INDEX 01 00:00:00\n");
  const std::string log = ReadText(dir.Path() / "out" / "rip.log");
  EXPECT_NE(log.find("\nTrack 00 (hidden before the first track)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  AccurateRip:     none for a hidden track\n"), std::string::npos);
  EXPECT_EQ(ReadText(dir.Path() / "out" / "rip.m3u").find("track00.wav") != std::string::npos, true);
}

}  // namespace
}  // namespace pelorin::testing
