// What the disc says of itself in its sub-channel, carried into the rip as a user finds it: the
// hidden frames before track 1, a pregap, the catalogue number, an ISRC and pre-emphasis in the
// cue sheet as cuetools read it back, and in the FLAC tags as metaflac lists them.
#include <gtest/gtest.h>

#include "disc_fixtures.h"
#include "run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

// Track 1 has 150 frames before its start, track 2 a pregap of 75 frames; a few Q frames of
// the pregaps are damaged, as on a worn disc.
constexpr const char* kDisc = R"({"disc": {"tracks": [
    {"frames": 600, "pregap_frames": 150, "pre_emphasis": true, "isrc": "GBAYE6700149"},
    {"frames": 500, "pregap_frames": 75, "copy_permitted": true},
    {"frames": 400}], "seed": 3, "catalog": "4006381333931"},
  "faults": {"bad_q_crc": [{"first_frame": 700, "end_frame": 810, "every": 4}]}})";

TEST(CliDiscCodesProcessTest, PregapsCodesAndFlagsReachTheCueSheetAndTheTags) {
  if (RunProcess({"cuebreakpoints", "--version"}).status != 0 || RunProcess({"metaflac", "--version"}).status != 0) {
    GTEST_SKIP() << "cuetools and metaflac are the oracles";
  }
  TempDir dir;
  WriteText(dir.Path() / "disc.json", kDisc);
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", dir.File("out"), "-f", "flac", "--offline"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const std::string cue = ReadText(dir.Path() / "out" / "rip.cue");
  EXPECT_EQ(cue.substr(cue.find("CATALOG")),
            "CATALOG 4006381333931\n"
            "FILE \"track01.flac\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    FLAGS PRE\n"
            "    ISRC GBAYE6700149\n"
            "    PREGAP 00:02:00\n"
            "    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n"
            "    FLAGS DCP\n"
            "    INDEX 00 00:08:00\n"
            "FILE \"track02.flac\" WAVE\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track03.flac\" WAVE\n"
            "  TRACK 03 AUDIO\n"
            "    INDEX 01 00:00:00\n");
  const auto breaks = RunProcess({"cuebreakpoints", "--prepend-gaps", dir.File("out/rip.cue")});
  EXPECT_EQ(breaks.out, "0:08.00\n");
  const auto tags = RunProcess({"metaflac", "--show-tag=ISRC", "--show-tag=BARCODE", dir.File("out/track01.flac")});
  EXPECT_EQ(tags.out, "ISRC=GBAYE6700149\nBARCODE=4006381333931\n");
  const auto second = RunProcess({"metaflac", "--show-tag=ISRC", dir.File("out/track02.flac")});
  EXPECT_EQ(second.out, "");
}

}  // namespace
}  // namespace pelorin::testing
