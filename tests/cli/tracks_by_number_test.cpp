// A disc whose numbering starts above 1 (tracks 4 to 6 of a longer one, from the fixture sheet)
// on a drive of the drive table: the tool lists, identifies, rips and plays it by its own numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

// Turns frame numbers into byte offsets in the BIN: frame 100 starts at byte 235200.
constexpr std::int32_t kFrameBytes = 2352;

// Positions and lengths are in frames, 75 to the second, with the disc's first track at 0.
struct Expected {
  int number;
  std::int32_t start;
  std::int32_t length;
  bool copyPermitted;
};
// Each start is the previous start plus its length, and the last track ends at the lead-out: 175 +
// 50 = 225.
const Expected kTracks[] = {{4, 0, 100, false}, {5, 100, 75, true}, {6, 175, 50, false}};
constexpr std::int32_t kLeadOut = 225;

class CliTracksByNumberTest : public ::testing::Test {
 protected:
  // The sheet and its BIN go into one fresh folder per test, and drives_ must be set before the
  // first Run.
  void SetUp() override {
    const auto sheet = dir_.Path() / "tracks_4_to_6.cue";
    WriteText(sheet, ReadText(std::filesystem::path(PELORIN_TEST_DATA_DIR) / "emulator" / "tracks_4_to_6.cue"));
    WriteBin(dir_.Path() / "tracks_4_to_6.bin", kLeadOut, 46);
    drives_ = "PELORIN_DRIVES=V=virtual:" + sheet.string();
  }

  // No argument names the disc; the tool finds it only through the drive table in this environment
  // variable.
  ProcessResult Run(const std::vector<std::string>& args) const { return RunPelorin(args, {drives_}); }

  TempDir dir_;
  std::string drives_;
};

TEST_F(CliTracksByNumberTest, TocShowsTheDiscsNumbersAndTheMusicBrainzIdOfLibdiscid) {
  const auto result = Run({"toc", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const json toc = json::parse(result.out);
  EXPECT_EQ(toc["first_track"], 4);
  EXPECT_EQ(toc["last_track"], 6);
  EXPECT_EQ(toc["leadout"], kLeadOut);
  // Stops the test here on a wrong count, since the loop indexes the const array without a bounds
  // check.
  ASSERT_EQ(toc["tracks"].size(), std::size(kTracks));
  std::vector<std::int32_t> starts;
  for (std::size_t i = 0; i < std::size(kTracks); ++i) {
    SCOPED_TRACE(kTracks[i].number);
    const json& track = toc["tracks"][i];
    EXPECT_EQ(track["number"], kTracks[i].number);
    EXPECT_EQ(track["start"], kTracks[i].start);
    EXPECT_EQ(track["length"], kTracks[i].length);
    EXPECT_EQ(track["copy_permitted"], kTracks[i].copyPermitted);
    starts.push_back(kTracks[i].start);
  }
  // The id hashes the first and last track numbers, so tracks renumbered 1 to 3 would give another
  // one.
  EXPECT_EQ(toc["musicbrainz_id"], LibdiscidId(4, 6, kLeadOut, starts));
  // Digit sums 2, 3 and 4 of the starts' seconds from the lead-in, 3 seconds, 3 tracks.
  EXPECT_EQ(toc["cddb_id"], "09000303");

  const auto text = Run({"toc"});
  ASSERT_EQ(text.status, 0) << text.err;
  // Times are minutes, seconds and frames: 100 frames are 1 second and 25 frames, 00:01:25. One
  // search over adjoining lines checks their order too.
  EXPECT_NE(text.out.find("   04        0      100  00:01:25  audio  prohibited\n"
                          "   05      100       75  00:01:00  audio  permitted\n"
                          "   06      175       50  00:00:50  audio  prohibited\n"
                          "lead-out 225 (00:03:00)\n"),
            std::string::npos)
      << text.out;
}

TEST_F(CliTracksByNumberTest, RipAndPlayTakeTheDiscsNumbers) {
  const auto out = dir_.Path() / "out";
  const auto rip = Run({"rip", "--tracks", "5", "--out", out.string(), "--json"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  EXPECT_EQ(json::parse(rip.out)["summary"]["files"][0]["number"], 5);
  const auto bin = ReadBytes(dir_.Path() / "tracks_4_to_6.bin");
  // The end is exclusive: bytes 235200 up to 411600, which is 75 frames or one second.
  const std::vector<std::uint8_t> five(bin.begin() + 100 * kFrameBytes, bin.begin() + 175 * kFrameBytes);
  EXPECT_TRUE(WavAudio(out / "track05.wav") == five) << "the audio differs from the BIN's frames 100 to 174";
  // DCP is the cue sheet's flag for copying permitted, which of the three only track 5 has.
  EXPECT_NE(ReadText(out / "rip.cue").find("  TRACK 05 AUDIO\n    FLAGS DCP\n"), std::string::npos);

  // Tracks 2 and 3 would exist if counted by position, so refusing them shows that the disc's own
  // numbers are used.
  struct Case {
    std::vector<std::string> args;
    int status;
    // Compared whole, so the empty text means that playing track 5 writes nothing to standard
    // error.
    const char* err;
  } const cases[] = {
      {{"rip", "--tracks", "2", "--out", dir_.File("never")}, 2,
       "pelorin: --tracks: track 2 is not on the disc, which has tracks 4 to 6\n"},
      {{"play", "5"}, 0, ""},
      {{"play", "3"}, 2, "pelorin: play: track 3 is not an audio track of the disc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
  }
  // The refused rip must not leave even an empty output folder behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("never")));
}

}  // namespace
}  // namespace pelorin::testing
