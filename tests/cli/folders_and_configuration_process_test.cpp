// Folders made from the names, and the defaults pelorin.conf gives, through the tool as a
// process: hostile texts stay inside the rip's folder, links planted there are not followed, a
// malformed configuration stops the rip and stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "disc_fixtures.h"
#include "ripper/output/safe_name.h"
#include "support/loopback_http_server.h"
#include "support/musicbrainz_answer.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What the whole tree under `folder` holds, each path from it; no link is followed.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    paths.push_back(entry.path().lexically_relative(folder).generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

constexpr const char* kDisc = R"({"disc": {"tracks": [{"frames": 300}, {"frames": 400}, {"frames": 200}], "seed": 5}})";
constexpr const char* kWhipperLayout = "{albumartist} - {album}/{track}. {artist} - {title}";
constexpr const char* kWhipperRecords = "{albumartist} - {album}/{albumartist} - {album}";
constexpr const char* kFolder = "_hidden-x - __";

// A release whose texts are written to escape: climbing names, separators, a hidden name,
// control characters and a title of 300 characters of two bytes each.
class CliFoldersProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Port(), 0);
    WriteText(dir_.Path() / "disc.json", kDisc);
    const std::string discId = MusicBrainzIdOf(dir_.Path() / "disc.json");
    ASSERT_FALSE(discId.empty());
    for (int i = 0; i < 300; ++i) long_ += i % 2 == 0 ? "\xc3\xa9" : "\xc3\xb6";  // é, ö
    server_.Serve(MusicBrainzDiscPath(discId),
                  {.status = 200,
                   .body = DiscAnswer(discId, {{.id = "rel-1", .title = "..", .artist = ".hidden/x",
                                                .tracks = {"../../../escape", "\x01\x1b[2J/etc/passwd", long_}}})});
  }

  ProcessResult Rip(std::vector<std::string> more) {
    std::vector<std::string> args{"rip", "--image", dir_.File("disc.json"), "-o", out_.string(), "--single-pass"};
    args.insert(args.end(), more.begin(), more.end());
    return RunPelorin(args, {"PELORIN_MUSICBRAINZ_URL=" + server_.BaseUrl(), "no_proxy=127.0.0.1"});
  }

  TempDir dir_;
  LoopbackHttpServer server_;
  fs::path out_ = dir_.Path() / "out";
  std::string long_;
};

TEST_F(CliFoldersProcessTest, HostileTextsMakeFoldersThatStayInsideTheRipsFolder) {
  const auto rip = Rip({"-t", "1-2", "--name", kWhipperLayout, "--records-name", kWhipperRecords});
  ASSERT_EQ(rip.status, 0) << rip.out << rip.err;
  // Nothing was made beside the rip's folder.
  EXPECT_EQ(Tree(dir_.Path()).front(), "disc.json");
  const std::string folder = kFolder;
  const std::string first = "01. _hidden-x - __-..-..-escape.wav";
  const std::string second = "02. _hidden-x - [2J-etc-passwd.wav";
  EXPECT_EQ(Tree(out_), (std::vector<std::string>{".pelorin.lock", folder, folder + "/" + first, folder + "/" + second,
                                                  folder + "/" + folder + ".cue", folder + "/" + folder + ".html",
                                                  folder + "/" + folder + ".log", folder + "/" + folder + ".m3u"}));
  // The sheet and the playlist name the files from their own folder.
  const std::string sheet = ReadText(out_ / folder / (folder + ".cue"));
  EXPECT_NE(sheet.find("FILE \"" + first + "\" WAVE\n"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("FILE \"" + second + "\" WAVE\n"), std::string::npos) << sheet;
  EXPECT_NE(ReadText(out_ / folder / (folder + ".m3u")).find("\n" + second + "\n"), std::string::npos);

  // Records in the rip's folder name the files in the folder below it.
  const json summary = json::parse(Rip({"-t", "1", "--json", "--name", kWhipperLayout, "--records-name", "{album}"}).out)["summary"];
  EXPECT_EQ(summary["cue_sheet"], (out_ / "__.cue").string());
  EXPECT_EQ(summary["files"][0]["file"], (out_ / folder / first).string());
  EXPECT_NE(ReadText(out_ / "__.cue").find("FILE \"" + folder + "/" + first + "\" WAVE\n"), std::string::npos);
}

// Two long texts in every part: each folder and the file's name give way to fit, each cut on a
// character's edge, and the temporaries made from the name still fit the file system.
TEST_F(CliFoldersProcessTest, LongTextsGiveWayInEveryFolder) {
  const auto rip = Rip({"-t", "3", "--name", "{title} {title}/{title} - {title}/{track} {title} {title}"});
  ASSERT_EQ(rip.status, 0) << rip.out << rip.err;
  std::vector<std::string> audio;
  for (const std::string& path : Tree(out_)) {
    if (path.ends_with(".wav")) audio.push_back(path);
  }
  ASSERT_EQ(audio.size(), 1u);
  std::vector<std::string> parts;
  for (std::size_t from = 0, slash = 0; slash != std::string::npos; from = slash + 1) {
    slash = audio[0].find('/', from);
    parts.push_back(audio[0].substr(from, slash == std::string::npos ? std::string::npos : slash - from));
  }
  ASSERT_EQ(parts.size(), 3u) << audio[0];
  for (const std::string& part : parts) {
    EXPECT_LE(part.size(), 234u) << part;
    EXPECT_GT(part.size(), 200u) << part;
    EXPECT_EQ(ripper::Utf8Prefix(part, part.size()), part.size()) << "cut inside a character";
  }
  EXPECT_EQ(parts[2].rfind("03 \xc3\xa9\xc3\xb6", 0), 0u);
}

// A link someone planted where a folder of the names goes is refused before any audio is read,
// and nothing is written through it; what a killed rip left in a folder of the names is cleared.
TEST_F(CliFoldersProcessTest, ALinkWhereAFolderGoesIsNeverFollowed) {
  const fs::path outside = dir_.Path() / "outside";
  fs::create_directories(out_);
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, out_ / kFolder);
  const std::vector<std::string> args{"-t", "1", "--name", kWhipperLayout};
  const auto refused = Rip(args);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "pelorin: --out " + (out_ / kFolder).string() +
                             " is a symbolic link, which a rip never follows\n");
  EXPECT_TRUE(fs::is_empty(outside));

  fs::remove(out_ / kFolder);
  fs::create_directories(out_ / kFolder);
  const fs::path left = out_ / kFolder / ".01. _hidden-x - __-..-..-escape.wav.0badf00d.incomplete";
  WriteText(left, "killed");
  const auto rip = Rip(args);
  EXPECT_EQ(rip.status, 0) << rip.err;
  EXPECT_NE(rip.err.find("removed 1 file a stopped rip left: " + std::string(kFolder) + "/" + left.filename().string()),
            std::string::npos)
      << rip.err;
  EXPECT_FALSE(fs::exists(left));

  // A link at a file's own name in the folder is not written through, nor replaced.
  const fs::path name = out_ / kFolder / "01. _hidden-x - __-..-..-escape.wav";
  WriteText(outside / "victim.txt", "not the rip's");
  fs::remove(name);
  fs::create_symlink(outside / "victim.txt", name);
  const auto linked = Rip(args);
  EXPECT_EQ(linked.status, 5) << linked.err;
  EXPECT_TRUE(fs::is_symlink(name));
  EXPECT_EQ(ReadText(outside / "victim.txt"), "not the rip's");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name.string() + ".incomplete")));
}

TEST(CliConfigurationProcessTest, TheConfigurationGivesTheRipsDefaultsAndSaysWhereEachCameFrom) {
  TempDir dir;
  fs::create_directories(dir.Path() / "config" / "pelorin");
  const fs::path file = dir.Path() / "config" / "pelorin" / "pelorin.conf";
  WriteText(file, "# mine\nformat = flac\nname = " + std::string(kWhipperLayout) + "\nout = " + dir.File("music") +
                      "\ncolour = blue\n");
  const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + dir.File("config")};
  const auto shown = RunPelorin({"config", "--no-eject", "-f", "mp3"}, environment);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "pelorin: " + file.string() + ":5: unknown key 'colour', ignored (see 'pelorin help config')\n");
  EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')), "configuration: " + file.string());
  for (const std::string& row : {std::string("format        mp3 "), "name          " + std::string(kWhipperLayout) + "  " +
                                                         file.string() + ":3\n"}) {
    EXPECT_NE(shown.out.find(row), std::string::npos) << row << "\n" << shown.out;
  }
  const json settings = json::parse(RunPelorin({"config", "--json"}, environment).out);
  EXPECT_EQ(settings["file"], file.string());
  EXPECT_EQ(settings["settings"][0], json::parse(R"({"key":"format","value":"flac","source":"file","line":2})"));
  EXPECT_EQ(settings["settings"][4], json::parse(R"({"key":"eject","value":"no","source":"default","line":null})"));
  const json none = json::parse(RunPelorin({"config", "--json"}, {"XDG_CONFIG_HOME=" + dir.File("empty")}).out);
  EXPECT_EQ(none["present"], false);
  EXPECT_EQ(none["settings"][0]["source"], "default");

  // A rip with nothing but the drive takes them.
  const auto rip = RunPelorin({"rip", "--virtual", "--offline", "--single-pass", "-t", "1"}, environment);
  ASSERT_EQ(rip.status, 0) << rip.err;
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "music" / "Unknown Artist - Unknown Album" /
                                  "01. Unknown Artist - Track 01.flac"));
}

// The tool never writes its configuration: a malformed one stops the commands that read it,
// named with its line, and stays byte for byte as it was; commands that do not read it run.
TEST(CliConfigurationProcessTest, AMalformedConfigurationIsNamedAndLeftAsItIs) {
  TempDir dir;
  fs::create_directories(dir.Path() / "config" / "pelorin");
  const fs::path file = dir.Path() / "config" / "pelorin" / "pelorin.conf";
  const std::string text = "format = flac\nname track%02d\n";
  WriteText(file, text);
  const auto written = fs::last_write_time(file);
  const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + dir.File("config")};
  for (const std::vector<std::string>& args : {std::vector<std::string>{"rip", "--virtual", "-o", dir.File("out")},
                                               std::vector<std::string>{"config"}}) {
    const auto result = RunPelorin(args, environment);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "pelorin: " + file.string() +
                              ":2: expected KEY = VALUE; the file is left as it is (see 'pelorin help')\n");
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "out"));
  EXPECT_EQ(ReadText(file), text);
  EXPECT_EQ(fs::last_write_time(file), written);
  EXPECT_EQ(Tree(dir.Path() / "config"), (std::vector<std::string>{"pelorin", "pelorin/pelorin.conf"}));
  EXPECT_EQ(RunPelorin({"toc", "--virtual"}, environment).status, 0);
}

}  // namespace
}  // namespace pelorin::testing
