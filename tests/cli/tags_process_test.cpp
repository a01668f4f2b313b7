// The tags and the cover of a rip as the programs that read them find them: metaflac for FLAC,
// python3's mutagen for MP3 (where taggers read each frame, the recording's UFID frame among
// them). The release is a real answer of the service, kept beside the project by a peer's test
// suite; the answers and the images come from a loopback server, and nothing reaches the network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/loopback_http_server.h"
#include "support/musicbrainz_answer.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRelease = "f484a9fc-db21-4106-9408-bcd105c90047";  // two artists credited, four tracks
constexpr const char* kDisc = R"({"disc": {"tracks": [{"frames": 150}, {"frames": 150}, {"frames": 150}, {"frames": 150}], "seed": 5}})";

// Each frame of an MP3 file's ID3v2 tag as mutagen reads it, in JSON: the texts of text frames,
// a UFID frame's data, a picture's type, MIME type and size.
constexpr const char* kMutagenFrames = R"(
import json, sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
out = {"version": list(tag.version)}
for key, frame in tag.items():
    if key.startswith("UFID:"):
        out[key] = frame.data.decode()
    elif key.startswith("APIC"):
        out["APIC"] = {"type": int(frame.type), "mime": frame.mime, "bytes": len(frame.data)}
    elif hasattr(frame, "text"):
        out[key] = [str(text) for text in frame.text]
print(json.dumps(out))
)";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the rip log's "Cover art" line says.
std::string CoverLine(const fs::path& log) {
  const std::string text = ReadText(log);
  const std::string key = "\n  Cover art:";
  const auto at = text.find(key);
  if (at == std::string::npos) return "(no cover line)";
  const auto from = text.find_first_not_of(' ', at + key.size());
  return text.substr(from, text.find('\n', from) - from);
}

// What the kept answer says of a credit: every artist's id, the names and the sort names.
struct Credit {
  std::vector<std::string> ids;
  std::string name;
  std::string sortName;
};
Credit CreditOf(const nlohmann::json& credit) {
  Credit out;
  for (const auto& part : credit) {
    if (part.is_string()) {
      out.name += part.get<std::string>();
      out.sortName += part.get<std::string>();
      continue;
    }
    out.ids.push_back(part.at("artist").at("id"));
    out.name += part.at("artist").at("name").get<std::string>();
    out.sortName += part.at("artist").at("sort-name").get<std::string>();
  }
  return out;
}

// A JPEG as the archive's images end: its start and end markers round some bytes.
std::string Jpeg(std::size_t bytes) {
  std::string image = "\xFF\xD8\xFF\xE0";
  while (image.size() + 2 < bytes) image += static_cast<char>('a' + image.size() % 26);
  return image + "\xFF\xD9";
}

class CliTagsProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path kept = fs::path(PELORIN_SOURCE_DIR) / ".." / "shared" / "peer-answers" /
                          (std::string("whipper.release.") + kRelease + ".json");
    if (!fs::exists(kept)) GTEST_SKIP() << "no real answer at " << kept;
    ASSERT_NE(server_.Port(), 0);
    release_ = nlohmann::json::parse(std::ifstream(kept));
    WriteText(dir_.Path() / "disc.json", kDisc);
    discId_ = MusicBrainzIdOf(dir_.Path() / "disc.json");
    ASSERT_FALSE(discId_.empty());
    server_.Serve(MusicBrainzDiscPath(discId_),
                  {.status = 200, .body = DiscAnswerFromNgs(release_, 0, discId_)});
  }

  ProcessResult Rip(const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> args{"rip", "--image", dir_.File("disc.json"), "-o", (dir_.Path() / out).string(),
                                  "--single-pass"};
    args.insert(args.end(), more.begin(), more.end());
    return RunPelorin(args, {"PELORIN_MUSICBRAINZ_URL=" + server_.BaseUrl(),
                             "PELORIN_COVERART_URL=" + server_.BaseUrl(), "no_proxy=127.0.0.1"});
  }

  static bool HaveMutagen() { return RunProcess({"/usr/bin/python3", "-c", "import mutagen"}).status == 0; }
  nlohmann::json Mp3Frames(const fs::path& file) {
    const auto read = RunProcess({"/usr/bin/python3", "-c", kMutagenFrames, file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    return read.status == 0 ? nlohmann::json::parse(read.out) : nlohmann::json::object();
  }
  const nlohmann::json& Track(std::size_t index) const { return release_["release"]["medium-list"][0]["track-list"][index]; }
  Credit TrackCredit(std::size_t index) const {
    const auto& track = Track(index);
    return CreditOf(track.contains("artist-credit") ? track["artist-credit"] : track["recording"]["artist-credit"]);
  }
  std::string Front() const { return std::string("/release/") + kRelease + "/front"; }

  TempDir dir_;
  LoopbackHttpServer server_;
  nlohmann::json release_;
  std::string discId_;
};

// One MUSICBRAINZ_ARTISTID for each artist of a credit, the sort names, the release group.
TEST_F(CliTagsProcessTest, FlacFilesCarryEveryCreditedArtistAndTheSortNames) {
  if (RunProcess({"metaflac", "--version"}).status != 0) GTEST_SKIP() << "metaflac is the oracle";
  const auto rip = Rip("flac", {"-f", "flac"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const Credit album = CreditOf(release_["release"]["artist-credit"]);
  ASSERT_GT(album.ids.size(), 1u);
  for (std::size_t t = 0; t < 4; ++t) {
    SCOPED_TRACE(t + 1);
    const Credit credit = TrackCredit(t);
    const std::string file = (dir_.Path() / "flac" / ("track0" + std::to_string(t + 1) + ".flac")).string();
    const auto tags = RunProcess({"metaflac", "--export-tags-to=-", file});
    ASSERT_EQ(tags.status, 0) << tags.err;
    std::string ids;
    for (const auto& id : credit.ids) ids += "MUSICBRAINZ_ARTISTID=" + id + "\n";
    std::string albumIds;
    for (const auto& id : album.ids) albumIds += "MUSICBRAINZ_ALBUMARTISTID=" + id + "\n";
    EXPECT_TRUE(Contains(tags.out, "\n" + ids)) << tags.out;
    EXPECT_TRUE(Contains(tags.out, "\n" + albumIds)) << tags.out;
    EXPECT_TRUE(Contains(tags.out, "\nARTIST=" + credit.name + "\nARTISTSORT=" + credit.sortName + "\n")) << tags.out;
    EXPECT_TRUE(Contains(tags.out, "\nALBUMARTISTSORT=" + album.sortName + "\n")) << tags.out;
    EXPECT_TRUE(Contains(tags.out, "\nMUSICBRAINZ_RELEASEGROUPID=" +
                                       release_["release"]["release-group"]["id"].get<std::string>() + "\n"))
        << tags.out;
    EXPECT_TRUE(Contains(tags.out, "\nMUSICBRAINZ_TRACKID=" + Track(t)["recording"]["id"].get<std::string>() + "\n"))
        << tags.out;
  }
}

// Each field where Picard reads it, in ID3v2.4 by default and in ID3v2.3 when asked: the
// recording's UFID frame, the whole date, every artist's id (kept apart in 2.4, joined by '/' in
// 2.3, as taggers write them there), the sort names, and the verdict set after the rip.
TEST_F(CliTagsProcessTest, Mp3FilesCarryWhatTaggersReadInEitherVersion) {
  if (!HaveMutagen()) GTEST_SKIP() << "python3's mutagen is the oracle";
  struct Case {
    const char* version;
    int minor;
  } const cases[] = {{"2.4", 4}, {"2.3", 3}};
  const Credit album = CreditOf(release_["release"]["artist-credit"]);
  const Credit first = TrackCredit(0);
  ASSERT_GT(first.ids.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string out = std::string("mp3-") + c.version;
    const auto rip = Rip(out, {"-f", "mp3", "--id3", c.version, "-t", "1"});
    ASSERT_EQ(rip.status, 0) << rip.err;
    const nlohmann::json frames = Mp3Frames(dir_.Path() / out / "track01.mp3");
    EXPECT_EQ(frames["version"], nlohmann::json::array({2, c.minor, 0}));
    EXPECT_EQ(frames["UFID:http://musicbrainz.org"], Track(0)["recording"]["id"]);
    // mutagen reads ID3v2.3's year and day frames as the one date of 2.4.
    EXPECT_EQ(frames["TDRC"], nlohmann::json::array({release_["release"]["date"]}));
    nlohmann::json ids = nlohmann::json::array();
    std::string joined;
    for (const auto& id : first.ids) {
      ids.push_back(id);
      joined += (joined.empty() ? "" : "/") + id;
    }
    EXPECT_EQ(frames["TXXX:MusicBrainz Artist Id"], c.minor == 4 ? ids : nlohmann::json::array({joined}));
    EXPECT_EQ(frames["TPE1"], nlohmann::json::array({first.name}));
    EXPECT_EQ(frames["TSOP"], nlohmann::json::array({first.sortName}));
    EXPECT_EQ(frames["TSO2"], nlohmann::json::array({album.sortName}));
    EXPECT_EQ(frames["TXXX:MusicBrainz Release Group Id"],
              nlohmann::json::array({release_["release"]["release-group"]["id"]}));
    EXPECT_EQ(frames["TXXX:MusicBrainz Disc Id"], nlohmann::json::array({discId_}));
    EXPECT_EQ(frames["TRCK"], nlohmann::json::array({"1/4"}));
    EXPECT_EQ(frames["TXXX:ACCURATERIPRESULT"],
              nlohmann::json::array({"not verified: offline: could not connect to 127.0.0.1"}));
    ASSERT_EQ(frames["TXXX:CRC32"].size(), 1u);
    EXPECT_EQ(frames["TXXX:CRC32"][0].get<std::string>().size(), 8u);
    EXPECT_FALSE(frames.contains("APIC"));
  }
}

// The archive sends the cover elsewhere, as it does: the image lands beside the files, and in
// them when asked.
TEST_F(CliTagsProcessTest, TheCoverLiesBesideTheFilesAndInThemWhenAsked) {
  const std::string image = Jpeg(3000);
  server_.Serve(Front(), {.status = 307, .body = "", .headers = {{"Location", "/images/cover-1.jpg"}}});
  server_.Serve("/images/cover-1.jpg", {.status = 200, .body = image});
  const auto flac = Rip("flac", {"-f", "flac", "--embed-cover", "-t", "1-2"});
  ASSERT_EQ(flac.status, 0) << flac.err;
  EXPECT_EQ(ReadText(dir_.Path() / "flac" / "cover.jpg"), image);
  EXPECT_EQ(CoverLine(dir_.Path() / "flac" / "rip.log"),
            std::string("front cover of release ") + kRelease + " (JPEG, 3000 bytes); saved as cover.jpg");
  if (RunProcess({"metaflac", "--version"}).status == 0) {
    const auto list = RunProcess({"metaflac", "--list", "--block-type=PICTURE", (dir_.Path() / "flac" / "track02.flac").string()});
    EXPECT_TRUE(Contains(list.out, "type: 3 (Cover (front))")) << list.out;
    EXPECT_TRUE(Contains(list.out, "MIME type: image/jpeg")) << list.out;
    EXPECT_TRUE(Contains(list.out, "data length: 3000")) << list.out;
  }
  const auto mp3 = Rip("mp3", {"-f", "mp3", "--embed-cover", "-t", "1"});
  ASSERT_EQ(mp3.status, 0) << mp3.err;
  if (HaveMutagen()) {
    EXPECT_EQ(Mp3Frames(dir_.Path() / "mp3" / "track01.mp3")["APIC"],
              nlohmann::json({{"type", 3}, {"mime", "image/jpeg"}, {"bytes", 3000}}));
  }
  // Without --embed-cover the files hold no picture; the cover is still beside them.
  const auto plain = Rip("plain", {"-f", "flac", "-t", "1"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(fs::exists(dir_.Path() / "plain" / "cover.jpg"));
  if (RunProcess({"metaflac", "--version"}).status == 0) {
    const auto list = RunProcess({"metaflac", "--list", "--block-type=PICTURE", (dir_.Path() / "plain" / "track01.flac").string()});
    EXPECT_EQ(list.out, "");
  }
}

// No cover, a refusal, and images that are none: the rip goes on, leaves no cover and says why.
TEST_F(CliTagsProcessTest, AMissingRefusedOrHostileCoverNeverStopsTheRip) {
  struct Case {
    const char* name;
    CannedAnswer answer;
    const char* logged;
  };
  const std::string cut = Jpeg(3000).substr(0, 2000);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  const Case cases[] = {
      {"none", {.status = 404, .body = "Not Found"}, "none: the Cover Art Archive has no front cover of release"},
      {"refused", {.status = 503, .body = "slow down"}, "none: the Cover Art Archive answered HTTP 503"},
      {"not an image", {.status = 200, .body = "<html>hello</html>"}, "none: the answer (18 bytes) is not a whole JPEG or PNG image"},
      {"cut short", {.status = 200, .body = cut}, "none: the answer (2000 bytes) is not a whole JPEG or PNG image"},
      {"too big", {.status = 200, .body = Jpeg(10 * 1024 * 1024 + 1)}, "none: no cover could be fetched from the Cover Art Archive (the answer is larger than 10485760 bytes)"},
      {"a PNG", {.status = 200, .body = png}, "(PNG, 20 bytes); saved as cover.png"},
      // Redirects are followed three times at most, and only to http and https addresses.
      {"a loop", {.status = 307, .body = "", .headers = {{"Location", Front()}}},
       "none: no cover could be fetched from the Cover Art Archive (more than 3 redirects)"},
      {"a local file", {.status = 307, .body = "", .headers = {{"Location", "file:///etc/passwd"}}},
       "none: no cover could be fetched from the Cover Art Archive (refused to go to an address that is not http or https)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Serve(Front(), c.answer);
    const std::string out = "case" + std::to_string(++n);
    const auto rip = Rip(out, {"-f", "flac", "--embed-cover", "-t", "1"});
    EXPECT_EQ(rip.status, 0) << rip.err;
    EXPECT_TRUE(fs::exists(dir_.Path() / out / "track01.flac"));
    EXPECT_TRUE(Contains(CoverLine(dir_.Path() / out / "rip.log"), c.logged)) << CoverLine(dir_.Path() / out / "rip.log");
    EXPECT_FALSE(fs::exists(dir_.Path() / out / "cover.jpg"));
  }
  // Offline, nothing is asked.
  const auto offline = Rip("offline", {"--offline", "-t", "1"});
  EXPECT_EQ(offline.status, 0) << offline.err;
  EXPECT_EQ(CoverLine(dir_.Path() / "offline" / "rip.log"), "not asked (--offline)");
}

}  // namespace
}  // namespace pelorin::testing
