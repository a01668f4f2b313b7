// A clean rip of a whole CUE/BIN disc: every track's WAV data is the BIN's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emulator/disc/cue_sheet.h"
#include "engine/extraction_types.h"
#include "engine/wav_file_sink.h"
#include "engine_rig.h"
#include "generated_bin.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using testing::EngineRig;
using testing::TempDir;

struct RipCase {
  const char* name;
  std::int16_t overlap;
  std::int32_t mode;
  bool synchronous;
};

void PrintTo(const RipCase& c, std::ostream* os) { *os << c.name; }

class WholeDiscRip : public ::testing::TestWithParam<RipCase> {};

TEST_P(WholeDiscRip, EveryTrackIsBitIdenticalToTheBin) {
  TempDir dir;
  const std::string sheet = dir.File("three_tracks.cue");
  std::filesystem::copy_file(PELORIN_TEST_DATA_DIR "/engine/three_tracks.cue", sheet);
  const auto bin = testing::GeneratedAudio(1800, 3);
  ASSERT_TRUE(testing::WriteFile(dir.File("three_tracks.bin"), bin));
  std::string error;
  auto disc = emulator::ParseCueSheet(sheet, error);
  ASSERT_NE(disc, nullptr) << error;

  EngineRig rig(disc);
  ASSERT_TRUE(rig.Ready());
  rig.Worker().SetJitterOverLap(GetParam().overlap);
  rig.Worker().SetJitterMode(GetParam().mode);
  rig.Worker().SetSynchronous(GetParam().synchronous);
  // Queued as the control queues a track: from its start for its length, both from the TOC.
  const TableOfContents& toc = rig.Drive().GetTableOfContents();
  ASSERT_EQ(toc.LastTrackNumber(), 3);
  for (std::int32_t track = 1; track <= 3; ++track) {
    const std::int32_t start = toc.TrackStartFrame(track);
    rig.Worker().AddEntry(start, start + toc.TrackLengthFrames(track), dir.File("track" + std::to_string(track) + ".wav"),
                          track);
  }
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));

  for (const auto& status : rig.Recorder().Statuses()) EXPECT_EQ(status.substr(0, 2), "7@");
  const std::int32_t starts[] = {0, 700, 1200, 1800};
  for (std::int32_t track = 1; track <= 3; ++track) {
    const std::string path = dir.File("track" + std::to_string(track) + ".wav");
    const auto wav = testing::ParseWav(path);
    ASSERT_TRUE(wav.has_value()) << path;
    const auto first = bin.begin() + starts[track - 1] * 2352;
    const auto last = bin.begin() + starts[track] * 2352;
    EXPECT_TRUE(wav->data == std::vector<std::uint8_t>(first, last)) << "track " << track;
    testing::ExpectToolsSeeFrames(path, starts[track] - starts[track - 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeDiscRip,
                         ::testing::Values(RipCase{"Defaults", 0, None, false},
                                           RipCase{"OverlapTwoAlways", 2, Always, false},
                                           RipCase{"OverlapSevenAlwaysInPlace", 7, Always, true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pelorin
