// Several formats from one read, as a user asks for them: each format in a folder of its own
// with its own cue sheet and playlist, one log for the rip, the lossless files equal to the disc
// and the MP3 files made from the audio the passes settled.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

constexpr std::int32_t kFrameBytes = 2352;
const std::vector<std::int32_t> kStarts{0, 1200, 2000};
constexpr std::int32_t kLeadOut = 3000;

// Three tracks, and the same disc with frames of track 2 that read differently each time.
std::vector<std::uint8_t> WriteDiscs(const TempDir& dir) {
  auto bin = WriteAudioDisc(dir.Path(), kStarts, kLeadOut, 31);
  WriteText(dir.Path() / "unstable.json", R"({"disc": {"cue": "disc.cue"},
      "faults": {"unstable": [{"first_frame": 1500, "end_frame": 1520, "seed": 5, "samples_per_frame": 16}]}})");
  return bin;
}

std::vector<std::uint8_t> FlacAudio(const std::string& path) {
  const auto raw = RunProcess({"flac", "--silent", "--decode", "--stdout", "--force-raw-format", "--endian=little",
                               "--sign=signed", path})
                       .out;
  return {raw.begin(), raw.end()};
}

// What lame decodes an MP3 file to: the same audio encoded the same way decodes the same.
std::string Mp3Audio(const std::string& path) {
  return RunProcess({"lame", "--quiet", "--decode", "-t", path, "-"}).out;
}

bool HaveOracles() {
  return RunProcess({"flac", "--version"}).status == 0 && RunProcess({"lame", "--version"}).status == 0 &&
         RunProcess({"/usr/bin/python3", "-c", "import mutagen"}).status == 0;
}

std::vector<std::uint8_t> TrackBytes(const std::vector<std::uint8_t>& bin, std::size_t i) {
  const std::int32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
  return {bin.begin() + std::int64_t{kStarts[i]} * kFrameBytes, bin.begin() + std::int64_t{end} * kFrameBytes};
}

// Frames that read differently each time are mended in every lossless format, and the MP3
// files decode as those of the steady disc do: they were made from the mended audio.
TEST(CliFormatsProcessTest, EveryFormatFromOneReadEachInItsFolder) {
  if (!HaveOracles()) GTEST_SKIP() << "flac, lame and python3's mutagen are the oracles";
  TempDir dir;
  const auto bin = WriteDiscs(dir);
  const std::string steady = dir.File("steady");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", steady, "-f", "mp3", "--offline"}).status, 0);
  const std::vector<std::vector<std::string>> asked{{"flac", "mp3"}, {"mp3", "wav", "flac"}};
  for (const auto& formats : asked) {
    std::string list;
    for (const std::string& format : formats) list += (list.empty() ? "" : ",") + format;
    SCOPED_TRACE(list);
    const std::string out = dir.File("out-" + list);
    const ProcessResult rip =
        RunPelorin({"rip", "--image", dir.File("unstable.json"), "-o", out, "-f", list, "--offline", "--json"});
    ASSERT_EQ(rip.status, 0) << rip.err;
    const json summary = json::parse(rip.out)["summary"];
    EXPECT_FALSE(summary["files"][1]["secure"]["reread"].empty());
    EXPECT_TRUE(summary["files"][1]["secure"]["unresolved"].empty());
    // The reads went into the first lossless format; the others are reported beside it.
    const std::string read = formats[0] == "mp3" ? formats[1] : formats[0];
    EXPECT_EQ(summary["files"][0]["file"], out + "/" + read + "/track01." + read);
    EXPECT_EQ(summary["files"][0]["other_formats"].size(), formats.size() - 1);
    for (const json& other : summary["files"][0]["other_formats"]) EXPECT_TRUE(other["complete"]) << other;
    // One log and picture for the rip; a cue sheet and a playlist in each format's folder.
    const std::string log = ReadText(out + "/rip.log");
    EXPECT_TRUE(std::filesystem::exists(out + "/rip.html"));
    for (const std::string& format : formats) {
      SCOPED_TRACE(format);
      EXPECT_NE(log.find(out + "/" + format + "/track02." + format), std::string::npos);
      EXPECT_NE(ReadText(out + "/" + format + "/rip.cue").find("FILE \"track02." + format + "\""), std::string::npos);
      EXPECT_NE(ReadText(out + "/" + format + "/rip.m3u").find("\ntrack03." + format + "\n"), std::string::npos);
      for (std::size_t i = 0; i < kStarts.size(); ++i) {
        const std::string name = "/track0" + std::to_string(i + 1) + "." + format;
        const std::string track = out + "/" + format + name;
        SCOPED_TRACE(track);
        if (format != "mp3") {
          EXPECT_TRUE((format == "wav" ? WavAudio(track) : FlacAudio(track)) == TrackBytes(bin, i));
          continue;
        }
        EXPECT_EQ(Mp3Audio(track), Mp3Audio(steady + name));
        const auto tags = RunProcess({"/usr/bin/python3", "-c",
                                      "import sys\nfrom mutagen.mp3 import MP3\nf = MP3(sys.argv[1])\n"
                                      "print(f.tags['TRCK'].text[0], f.tags['TXXX:ACCURATERIPRESULT'].text[0] != '', "
                                      "round(f.info.length * 75))",
                                      track});
        EXPECT_EQ(tags.status, 0) << tags.err;
        const std::int32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
        EXPECT_EQ(tags.out, std::to_string(i + 1) + " True " + std::to_string(end - kStarts[i]) + "\n");
      }
    }
  }
}

// A track that cannot take its name in one format is reported there, and the rip is not done
// with; the other formats and tracks are whole.
TEST(CliFormatsProcessTest, AFileThatCannotBeMadeInOneFormatLeavesTheRipIncomplete) {
  TempDir dir;
  WriteDiscs(dir);
  const std::string out = dir.File("out");
  std::filesystem::create_directories(out + "/mp3/track02.mp3");  // a folder where the file goes
  const ProcessResult rip =
      RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", out, "-f", "flac,mp3", "--offline", "--json"});
  EXPECT_EQ(rip.status, 5) << rip.err;
  EXPECT_NE(rip.err.find("1 of 3 files in the further formats not made"), std::string::npos) << rip.err;
  const json files = json::parse(rip.out)["summary"]["files"];
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(files[i]["complete"]);
    const json& mp3 = files[i]["other_formats"][0];
    EXPECT_EQ(mp3["complete"], i != 1) << mp3;
    EXPECT_EQ(mp3["problem"].is_null(), i != 1) << mp3;
  }
  EXPECT_TRUE(std::filesystem::is_directory(out + "/mp3/track02.mp3"));
  EXPECT_TRUE(std::filesystem::exists(out + "/mp3/track03.mp3"));
  // The sheet names only the files that are there.
  const std::string sheet = ReadText(out + "/mp3/rip.cue");
  EXPECT_EQ(sheet.find("track02.mp3"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("track03.mp3"), std::string::npos) << sheet;
}

// A configuration's format may be a list too, and the command line's single format still wins.
TEST(CliFormatsProcessTest, TheConfigurationMayAskForSeveralFormats) {
  TempDir dir;
  WriteDiscs(dir);
  std::filesystem::create_directories(dir.Path() / "config/pelorin");
  WriteText(dir.Path() / "config/pelorin/pelorin.conf", "format = flac,mp3\n");
  const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.File("config")};
  const std::string both = dir.File("both");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", both, "--offline", "-t", "3"}, env).status, 0);
  EXPECT_TRUE(std::filesystem::exists(both + "/flac/track03.flac"));
  EXPECT_TRUE(std::filesystem::exists(both + "/mp3/track03.mp3"));
  const std::string one = dir.File("one");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", one, "--offline", "-t", "3", "-f", "wav"}, env).status,
            0);
  EXPECT_TRUE(std::filesystem::exists(one + "/track03.wav"));
  EXPECT_FALSE(std::filesystem::exists(one + "/mp3"));
}

}  // namespace
}  // namespace pelorin::testing
