// MusicBrainz as a user meets it: the releases of a disc name the files, several releases are
// listed with the one taken, an unknown disc and a hostile answer still give a rip with safe
// names. The answers come from a loopback server; nothing reaches the network.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/loopback_http_server.h"
#include "support/musicbrainz_answer.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDisc = R"({"disc": {"tracks": [{"frames": 300}, {"frames": 400}, {"frames": 500}], "seed": 9}})";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".wav") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CliMusicBrainzProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Port(), 0);
    WriteText(dir_.Path() / "disc.json", kDisc);
    discId_ = MusicBrainzIdOf(dir_.Path() / "disc.json");
    ASSERT_FALSE(discId_.empty());
    path_ = MusicBrainzDiscPath(discId_);
  }

  ProcessResult Rip(const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"rip", "--image", dir_.File("disc.json"), "-o", (dir_.Path() / out).string(),
                                  "--single-pass", "--name", "{track} {artist} - {title}"};
    args.insert(args.end(), more.begin(), more.end());
    return RunPelorin(args, {"PELORIN_MUSICBRAINZ_URL=" + server_.BaseUrl(), "no_proxy=127.0.0.1"});
  }

  TempDir dir_;
  LoopbackHttpServer server_;
  std::string discId_;
  std::string path_;
};

TEST_F(CliMusicBrainzProcessTest, OneReleaseNamesTheFiles) {
  server_.Serve(path_, {.status = 200,
                        .body = DiscAnswer(discId_, {{.id = "rel-1", .title = "Songs", .artist = "The Band",
                                                      .tracks = {"Overture", "Café au lait", "Coda"}}})});
  const auto rip = Rip("one");
  EXPECT_EQ(rip.status, 0) << rip.err;
  EXPECT_TRUE(Contains(rip.out, "MusicBrainz: Songs / The Band (1999-03-01, GB, rel-1)\n")) << rip.out;
  EXPECT_EQ(Names(dir_.Path() / "one"), (std::vector<std::string>{"01 The Band - Overture.wav",
                                                                   "02 The Band - Café au lait.wav",
                                                                   "03 The Band - Coda.wav"}));
  EXPECT_EQ(ReadText(dir_.Path() / "one" / "rip.m3u"),
            "#EXTM3U\n#EXTINF:4,The Band - Overture\n01 The Band - Overture.wav\n"
            "#EXTINF:5,The Band - Café au lait\n02 The Band - Café au lait.wav\n"
            "#EXTINF:7,The Band - Coda\n03 The Band - Coda.wav\n");
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{path_}));
}

// The FLAC files carry what MusicBrainz said, the disc id and, added once the rip is over,
// what the AccurateRip database said, as metaflac lists them.
TEST_F(CliMusicBrainzProcessTest, FlacFilesAreTaggedWithTheRelease) {
  if (RunProcess({"metaflac", "--version"}).status != 0) GTEST_SKIP() << "metaflac is the oracle";
  server_.Serve(path_, {.status = 200,
                        .body = DiscAnswer(discId_, {{.id = "rel-1", .title = "Songs", .artist = "The Band",
                                                      .tracks = {"Overture", "Café au lait", "Coda"},
                                                      .mediumPosition = 2, .mediumCount = 2}})});
  const auto rip = Rip("flac", {"-f", "flac", "-t", "2"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const auto tags = RunProcess({"metaflac", "--export-tags-to=-", (dir_.Path() / "flac" / "02 The Band - Café au lait.flac").string()});
  ASSERT_EQ(tags.status, 0) << tags.err;
  // metaflac lists them as the tag writer keeps them, by name.
  const std::string crc = "CRC32=";
  const auto at = tags.out.find(crc);
  ASSERT_NE(at, std::string::npos) << tags.out;
  EXPECT_EQ(tags.out.substr(0, at),
            "ACCURATERIPRESULT=not verified: offline: could not connect to 127.0.0.1\nALBUM=Songs\nALBUMARTIST=The Band\n"
            "ALBUMARTISTSORT=The Band\nARTIST=The Band\nARTISTSORT=The Band\nBARCODE=4006381333931\n");
  EXPECT_EQ(tags.out.substr(at + crc.size() + 9),
            "DATE=1999-03-01\nDISCNUMBER=2\nDISCTOTAL=2\nMUSICBRAINZ_ALBUMARTISTID=rel-1-artist\n"
            "MUSICBRAINZ_ALBUMID=rel-1\nMUSICBRAINZ_ARTISTID=rel-1-artist\nMUSICBRAINZ_DISCID=" + discId_ + "\n"
            "MUSICBRAINZ_RELEASETRACKID=rel-1-t2\nMUSICBRAINZ_TRACKID=rel-1-r2\nTITLE=Café au lait\nTRACKNUMBER=2\n"
            "TRACKTOTAL=3\n") << tags.out;
}

TEST_F(CliMusicBrainzProcessTest, SeveralReleasesTheFirstWithANoticeOrTheOneAskedFor) {
  server_.Serve(path_, {.status = 200,
                        .body = DiscAnswer(discId_, {{.id = "rel-a", .title = "First", .artist = "A", .tracks = {"a1", "a2", "a3"}},
                                                     {.id = "rel-b", .title = "Second", .artist = "B", .tracks = {"b1", "b2", "b3"}}})});
  const auto first = Rip("first");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(Contains(first.err, "pelorin: 2 releases hold this disc; using the first, First / A")) << first.err;
  EXPECT_TRUE(Contains(first.err, "\n  Second / B (1999-03-01, GB, rel-b)")) << first.err;
  EXPECT_EQ(Names(dir_.Path() / "first").front(), "01 A - a1.wav");

  const auto chosen = Rip("chosen", {"--release", "rel-b"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.err, "");
  EXPECT_EQ(Names(dir_.Path() / "chosen").back(), "03 B - b3.wav");

  const auto wrong = Rip("wrong", {"--release", "rel-z"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_TRUE(Contains(wrong.err, "--release rel-z: no release of this disc has that id")) << wrong.err;
  EXPECT_FALSE(fs::exists(dir_.Path() / "wrong"));
}

TEST_F(CliMusicBrainzProcessTest, AnUnknownDiscOrNoServiceStillRips) {
  server_.Serve(path_, {.status = 404, .body = R"({"error": "Not Found"})"});
  const auto unknown = Rip("unknown");
  EXPECT_EQ(unknown.status, 0) << unknown.err;
  EXPECT_TRUE(Contains(unknown.out, "MusicBrainz: the disc " + discId_ + " is not in the database\n")) << unknown.out;
  EXPECT_EQ(Names(dir_.Path() / "unknown").front(), "01 Unknown Artist - Track 01.wav");

  // The tool's own environment points at a port where nothing answers.
  const auto none = RunPelorin({"rip", "--image", dir_.File("disc.json"), "-o", (dir_.Path() / "none").string(),
                                "--single-pass", "-t", "1"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(Contains(none.out, "MusicBrainz: not available (")) << none.out;
  // Nor does it stop a rip that named its release: that release cannot be used, and it says so.
  const auto named = RunPelorin({"rip", "--image", dir_.File("disc.json"), "-o", (dir_.Path() / "named").string(),
                                 "--single-pass", "-t", "1", "--release", "0e0c6a2e-1111-4a7e-9d53-3a7d2f0f0001"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(Contains(named.out, "; release 0e0c6a2e-1111-4a7e-9d53-3a7d2f0f0001 could not be used")) << named.out;
  EXPECT_TRUE(fs::exists(dir_.Path() / "named" / "track01.wav"));
  const auto offline = RunPelorin({"rip", "--image", dir_.File("disc.json"), "-o", (dir_.Path() / "off").string(),
                                   "--offline", "-t", "1"});
  EXPECT_TRUE(Contains(offline.out, "MusicBrainz: not asked (--offline)\n")) << offline.out;
}

// Titles that would climb out of the folder, name a hidden file or drive the terminal: the
// files stay in the folder under mended names, and the tool says what it took without the
// terminal's control codes.
TEST_F(CliMusicBrainzProcessTest, AHostileAnswerGivesSafeNames) {
  server_.Serve(path_, {.status = 200,
                        .body = DiscAnswer(discId_, {{.id = "evil", .title = "\x1b]0;owned\x07", .artist = "../..",
                                                      .tracks = {"../../../escaped", ".hidden", "a/b\\c\nd"}}})});
  const auto rip = Rip("hostile");
  EXPECT_EQ(rip.status, 0) << rip.err;
  EXPECT_FALSE(Contains(rip.out, "\x1b")) << rip.out;
  EXPECT_EQ(Names(dir_.Path() / "hostile"), (std::vector<std::string>{"01 __- - __-..-..-escaped.wav",
                                                                       "02 __- - _hidden.wav",
                                                                       "03 __- - a-b-c d.wav"}));
  for (const auto& entry : fs::directory_iterator(dir_.Path())) {
    EXPECT_NE(entry.path().filename().string().find("escaped"), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace pelorin::testing
