// Rips on virtual drives of several read offsets, with and without overreading, corrected by
// the same offset: every file is the disc's own bytes of its frames, silence only where no read
// the drive allows can reach, and the checksums are those of exactly the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/control_rig.h"
#include "drive/cd_drive.h"
#include "engine/extraction_types.h"
#include "ripper/offset/overread_probe.h"
#include "ripper/offset/read_window.h"
#include "ripper/output/track_checksums.h"
#include "ripper/rip_run.h"
#include "support/wav_reader.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

class QuietObserver final : public RipObserver {
 public:
  void RunStarted() override {}
  void FileStarted(const FileProgress&) override {}
  void Status(std::int32_t, std::int32_t, const FileProgress*) override {}
  void FileEnded() override {}
  void RunEnded() override {}
  bool StopRequested() override { return false; }
};

std::vector<std::uint8_t> WavData(const std::filesystem::path& path) {
  std::vector<std::uint8_t> audio;
  std::string error;
  EXPECT_TRUE(testing::ReadWavData(path, [&](auto bytes) { audio.insert(audio.end(), bytes.begin(), bytes.end()); },
                                   error))
      << error;
  return audio;
}

// The disc's bytes of the file's frames, with the first `zerosAtStart` bytes of the disc and its
// last `zerosAtEnd` made silent.
std::vector<std::uint8_t> Expected(const emulator::DiscImage& disc, const PlannedFile& file, std::int64_t zerosAtStart,
                                   std::int64_t zerosAtEnd) {
  const std::int64_t first = std::int64_t{file.start} * kFrameBytes;
  std::vector<std::uint8_t> bytes(file.Frames() * std::size_t{kFrameBytes});
  EXPECT_TRUE(disc.ReadStream(first, bytes.data(), bytes.size()));
  const std::int64_t discEnd = std::int64_t{disc.LeadOut()} * kFrameBytes;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const std::int64_t at = first + static_cast<std::int64_t>(k);
    if (at < zerosAtStart || at >= discEnd - zerosAtEnd) bytes[k] = 0;
  }
  return bytes;
}

struct OffsetRip {
  std::int32_t offset;
  bool overreads;
  // What no read reaches, worked out from the drive's rule by hand: at +N a drive that does not
  // overread cannot be asked for the first ceil(4N / 2352) frames, and none can deliver the last
  // 4N bytes; at -N none can deliver the first 4N bytes, and one that does not overread cannot
  // be asked for frames whose delivery ends past the lead-out.
  std::int64_t zerosAtStart;
  std::int64_t zerosAtEnd;
};

const OffsetRip kRips[] = {
    {6, false, 2352 - 24, 24},       {6, true, 0, 24},
    {667, false, 2 * 2352 - 2668, 2668}, {667, true, 0, 2668},
    {-1164, false, 4656, 2 * 2352 - 4656}, {-1164, true, 4656, 0},
};

TEST(RipperOffsetRipTest, EveryFileHoldsTheDiscsBytesWhateverTheDrivesOffset) {
  for (const OffsetRip& rip : kRips) {
    SCOPED_TRACE("offset " + std::to_string(rip.offset) + (rip.overreads ? ", overreads" : ", no overread"));
    emulator::DriveProfile profile;
    profile.readOffsetSamples = rip.offset;
    profile.overreads = rip.overreads;
    auto drive = testing::AudioDrive({}, profile);
    testing::ControlRig rig{{{'D', drive}}};
    CPelorinCtrl& control = rig.Control();
    ASSERT_TRUE(control.OpenDrive(0));
    const auto disc = ReadDiscLayout(control);
    ASSERT_TRUE(disc.has_value());

    ASSERT_NE(control.OpenedDrive(), nullptr);
    const bool overreads = DriveOverreads(*control.OpenedDrive(), rip.offset, AudioFramesOf(*disc));
    EXPECT_EQ(overreads, rip.overreads);
    const std::size_t probeEntries = drive->Log().Size();

    testing::TempDir dir;
    RipRequest request;
    request.outDir = dir.Path();
    const auto plan = PlanRip(*disc, request, {.samples = rip.offset, .overreads = overreads});
    ASSERT_TRUE(plan.Ok()) << plan.Error();
    const auto output = RipOutput::Create(*plan, AudioFormat::Wav);
    QuietObserver observer;
    const auto summary = RunPlan(rig.Host(), *plan, output, observer);
    ASSERT_TRUE(summary.Ok()) << summary.Error();
    EXPECT_TRUE(summary->AllComplete());

    const auto image = testing::ThreeTrackDisc();
    ASSERT_EQ(summary->files.size(), 3u);
    for (const FileResult& file : summary->files) {
      SCOPED_TRACE("track " + std::to_string(file.planned.number));
      const auto expected = Expected(*image, file.planned, rip.zerosAtStart, rip.zerosAtEnd);
      const auto written = WavData(file.writtenAs);
      EXPECT_EQ(written.size(), expected.size());
      EXPECT_TRUE(written == expected) << "the file differs from the disc";
      TrackChecksums checksums(file.planned);
      checksums.Add(expected);
      EXPECT_EQ(file.frames, file.planned.Frames());
      EXPECT_EQ(file.crc32, checksums.Crc());
      ASSERT_TRUE(file.accurateRipV1 && file.accurateRipV2);
      EXPECT_EQ(*file.accurateRipV1, checksums.Accurate()->V1());
      EXPECT_EQ(*file.accurateRipV2, checksums.Accurate()->V2());
    }
    // The rip itself never sent the drive where it refuses to go.
    const auto entries = drive->Log().Entries();
    EXPECT_TRUE(std::none_of(entries.begin() + static_cast<std::ptrdiff_t>(probeEntries), entries.end(),
                             [](const emulator::LoggedCommand& entry) { return entry.status != 0; }));
  }
}

TEST(RipperOffsetRipTest, ADriveIsAskedWhetherItOverreadsOnlyWhereItsOffsetLeans) {
  for (const bool overreads : {false, true}) {
    emulator::DriveProfile profile;
    profile.readOffsetSamples = 667;
    profile.overreads = overreads;
    auto drive = testing::AudioDrive({}, profile);
    testing::ControlRig rig{{{'D', drive}}};
    ASSERT_TRUE(rig.Control().OpenDrive(0));
    CDDrive& opened = *rig.Control().OpenedDrive();
    const FrameRange disc{0, 4500};
    drive->Log().Clear();
    EXPECT_EQ(DriveOverreads(opened, 667, disc), overreads);
    // The one audio read of the probe is of frame 0, which a drive of +667 reaches before.
    const auto entries = drive->Log().Entries();
    ASSERT_FALSE(entries.empty());
    const auto& read = entries.back();
    EXPECT_EQ(read.Opcode(), 0xBE);
    EXPECT_EQ((std::vector<std::uint8_t>{read.cdb[2], read.cdb[3], read.cdb[4], read.cdb[5]}),
              (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(DriveOverreads(opened, 0, disc), false);
  }
}

}  // namespace
}  // namespace pelorin::ripper
