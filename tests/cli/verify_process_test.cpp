// pelorin verify as a user runs it on yesterday's rip: the files made by the tool on the virtual
// drive, asked of a loopback AccurateRip server whose answers the test computes from the disc's
// BIN. A confirmed rip, a damaged file, another pressing, an unknown disc, and the ways a folder
// or a sheet can be wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "disc_fixtures.h"
#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/disc/disc_layout.h"
#include "support/loopback_http_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::int32_t> kStarts{0, 1200, 2000};
constexpr std::int32_t kLeadOut = 3000;


ripper::DiscLayout Layout() { return AudioLayout(kStarts, kLeadOut); }

std::string DiscPath() { return "/" + ripper::AccurateRipDiscIdOf(Layout())->Path(); }

// One pressing of the disc as its submitters ripped it: each track's v1 checksum taken `shift`
// samples along the BIN from where the track starts (another pressing's cut), with 7 submissions.
std::string Pressing(const std::vector<std::uint8_t>& bin, std::int32_t shiftOfTrack2 = 0) {
  return AccurateRipPressing(bin, kStarts, kLeadOut, 7, {0, shiftOfTrack2});
}

class CliVerifyProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.Port(), 0);
    bin_ = WriteAudioDisc(dir_.Path(), kStarts, kLeadOut, 77);
  }

  std::vector<std::string> Env() const { return {"PELORIN_ACCURATERIP_URL=" + server_.BaseUrl()}; }

  // A rip the database confirms, into `name`, as the user made it yesterday.
  fs::path Rip(const std::string& name, const std::string& format) {
    server_.Serve(DiscPath(), {.status = 200, .body = Pressing(bin_)});
    const fs::path out = dir_.Path() / name;
    const auto rip = RunPelorin({"rip", "--image", dir_.File("disc.cue"), "-o", out.string(), "-f", format}, Env());
    EXPECT_EQ(rip.status, 0) << rip.err;
    return out;
  }

  ProcessResult Verify(const fs::path& target, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"verify", target.string()};
    args.insert(args.end(), more.begin(), more.end());
    return RunPelorin(args, Env());
  }

  json Tracks(const ProcessResult& verify) const { return json::parse(verify.out)["verify"]["tracks"]; }

  TempDir dir_;
  LoopbackHttpServer server_;
  std::vector<std::uint8_t> bin_;
};

// The checksums the verify takes are the ones the rip wrote in its log, and the database confirms
// them again, given the sheet or the folder, for WAV and FLAC alike.
TEST_F(CliVerifyProcessTest, ARipMadeEarlierIsConfirmedAgain) {
  for (const std::string format : {"wav", "flac"}) {
    SCOPED_TRACE(format);
    const fs::path out = Rip("confirmed-" + format, format);
    const std::string log = ReadText(out / "rip.log");
    for (const fs::path& target : {out, out / "rip.cue"}) {
      const auto verify = Verify(target, {"--json"});
      ASSERT_EQ(verify.status, 0) << verify.err;
      const json tracks = Tracks(verify);
      ASSERT_EQ(tracks.size(), 3u);
      for (const json& track : tracks) {
        EXPECT_EQ(track["accuraterip"]["verdict"], "accurate") << track;
        EXPECT_EQ(track["accuraterip"]["text"], "accurately ripped (v1, confidence 7 of 7)");
        EXPECT_EQ(track["file"], "track0" + std::to_string(track["number"].get<int>()) + "." + format);
        for (const char* key : {"crc32", "accuraterip_v1", "accuraterip_v2"}) {
          EXPECT_NE(log.find(track[key].get<std::string>()), std::string::npos) << key << " " << track;
        }
      }
      EXPECT_EQ(json::parse(verify.out)["verify"]["verdict"], "proven");
    }
    const auto text = Verify(out);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("accurate v1 (7/7)    track02." + format), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("3 of 3 tracks accurately ripped\n"), std::string::npos) << text.out;
  }
}

// A sample changed in a WAV file reads back as audio the database does not hold; a byte changed
// in a FLAC file breaks its frame's CRC. Either way that track alone is not confirmed, and the
// status is a rip's that did not prove its files.
TEST_F(CliVerifyProcessTest, ADamagedFileIsThatTracksFailure) {
  struct Case {
    std::string format;
    std::string verdict;
    std::string problem;  // a part of it; empty: none
  };
  const Case cases[] = {{"wav", "not_accurate", ""}, {"flac", "not_verified", "track02.flac has damaged FLAC frames"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const fs::path out = Rip("damaged-" + c.format, c.format);
    const fs::path file = out / ("track02." + c.format);
    const auto size = fs::file_size(file);
    {
      std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
      stream.seekp(static_cast<std::streamoff>(size / 2));
      stream.write("\x55\xAA\x55\xAA", 4);
    }
    const auto verify = Verify(out, {"--json"});
    EXPECT_EQ(verify.status, 5) << verify.err;
    const json tracks = Tracks(verify);
    EXPECT_EQ(tracks[0]["accuraterip"]["verdict"], "accurate");
    EXPECT_EQ(tracks[1]["accuraterip"]["verdict"], c.verdict);
    EXPECT_EQ(tracks[2]["accuraterip"]["verdict"], "accurate");
    if (c.problem.empty()) {
      EXPECT_TRUE(tracks[1]["problem"].is_null());
      EXPECT_NE(verify.err.find("1 of 3 tracks do not match the AccurateRip database"), std::string::npos) << verify.err;
    } else {
      EXPECT_NE(tracks[1]["problem"].get<std::string>().find(c.problem), std::string::npos) << tracks[1];
      EXPECT_NE(verify.err.find("1 of 3 tracks are not whole in the files"), std::string::npos) << verify.err;
    }
  }
}

// The database knows track 2 only from a pressing cut 30 samples along, and the disc not at all:
// both as a rip reports them, the first with the shift found from the neighbouring files.
TEST_F(CliVerifyProcessTest, AnotherPressingAndAnUnknownDisc) {
  const fs::path out = Rip("pressings", "flac");
  server_.Serve(DiscPath(), {.status = 200, .body = Pressing(bin_, 30)});
  const auto shifted = Verify(out, {"--json"});
  EXPECT_EQ(shifted.status, 5) << shifted.err;
  const json track = Tracks(shifted)[1];
  EXPECT_EQ(track["accuraterip"]["verdict"], "not_accurate");
  EXPECT_EQ(track["accuraterip"]["other_pressings"], json::parse(R"([{"shift": 30, "version": 1, "confidence": 7}])"));
  EXPECT_NE(Verify(out).out.find("other pressings: at +30 samples (v1, confidence 7)"), std::string::npos);

  server_.Serve(DiscPath(), {.status = 404, .body = "not here"});
  const auto unknown = Verify(out, {"--json"});
  EXPECT_EQ(unknown.status, 0) << unknown.err;
  for (const json& each : Tracks(unknown)) EXPECT_EQ(each["accuraterip"]["verdict"], "not_in_database");
  EXPECT_EQ(json::parse(unknown.out)["verify"]["disc"]["accuraterip_lookup"], "not in the database");
}

// What a folder or a sheet can have wrong: files missing, cut short or grown, a link, a name
// that climbs out of the folder. A file is its own track's problem (status 5); a sheet that
// names anything outside the folder is refused whole, before anything is read or asked.
TEST_F(CliVerifyProcessTest, BadFilesAndSheetsAreSaidClearly) {
  const fs::path made = Rip("made", "wav");
  WriteText(dir_.Path() / "outside.wav", "RIFF");
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> spoil;
    int status;
    std::string says;  // in the problem of track 2, or on standard error for status 2
  };
  const auto appendFrame = [](const fs::path& file) {
    std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
    stream.seekp(0, std::ios::end);
    stream.write(std::string(2352, '\0').data(), 2352);
    const auto size = static_cast<std::uint32_t>(stream.tellp());
    std::string riff;
    std::string data;
    PutLittleEndian32(riff, size - 8);
    PutLittleEndian32(data, size - 44);
    stream.seekp(4);
    stream.write(riff.data(), 4);
    stream.seekp(40);
    stream.write(data.data(), 4);
  };
  const auto sheet = [](const std::string& file) {
    return [file](const fs::path& folder) {
      fs::remove(folder / "rip.log");
      WriteText(folder / "rip.cue", "FILE \"" + file + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    };
  };
  const Case cases[] = {
      {"missing", [](const fs::path& f) { fs::remove(f / "track02.wav"); }, 5, "track02.wav not found"},
      {"cut short", [](const fs::path& f) { fs::resize_file(f / "track02.wav", 44 + 100 * 2352); }, 5,
       "track02.wav is cut short"},
      {"longer", [&](const fs::path& f) { appendFrame(f / "track02.wav"); }, 5,
       "track02.wav is longer than the track: 801 frames of the track's 800"},
      {"link", [&](const fs::path& f) {
         fs::remove(f / "track02.wav");
         fs::create_symlink(dir_.Path() / "outside.wav", f / "track02.wav");
       }, 5, "track02.wav is a symbolic link, which a verify never follows"},
      {"climbs out", sheet("../outside.wav"), 2, "lies outside the rip's folder"},
      {"absolute", sheet((dir_.Path() / "outside.wav").string()), 2, "lies outside the rip's folder"},
      {"no sheet", [](const fs::path& f) { fs::remove(f / "rip.cue"); fs::remove(f / "rip.log"); }, 2,
       "holds no cue sheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_.Path() / ("bad-" + c.name);
    fs::copy(made, out);
    c.spoil(out);
    const auto before = server_.Requests().size();
    const auto verify = Verify(out, {"--json"});
    EXPECT_EQ(verify.status, c.status) << verify.err;
    if (c.status == 2) {
      EXPECT_NE(verify.err.find(c.says), std::string::npos) << verify.err;
      EXPECT_EQ(verify.out, "");
      EXPECT_EQ(server_.Requests().size(), before);
      continue;
    }
    const json tracks = Tracks(verify);
    EXPECT_EQ(tracks[0]["accuraterip"]["verdict"], "accurate");
    EXPECT_EQ(tracks[1]["accuraterip"]["verdict"], "not_verified");
    EXPECT_NE(tracks[1]["problem"].get<std::string>().find(c.says), std::string::npos) << tracks[1];
    EXPECT_EQ(tracks[2]["accuraterip"]["verdict"], "accurate");
  }
}

}  // namespace
}  // namespace pelorin::testing
