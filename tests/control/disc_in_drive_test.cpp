// Extraction against whatever the drive holds when the host asks: no disc at all, a disc taken
// out since the last rip, or a disc too short for the drive's usual audio read test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control_rig.h"
#include "engine/extraction_types.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using testing::ControlRig;
using testing::EventRecorder;

constexpr std::uint32_t kFrame = 2352;
constexpr std::uint32_t kWavHeaderBytes = 44;

// What a run that could not prepare the drive reports: nothing of any file.
const std::vector<std::string> kRefusedRun = {
    "ExtractionStart", "ExtractionStatus " + std::to_string(InitDriveError) + " 0", "ExtractionEnd"};

struct Rip {
  std::shared_ptr<emulator::VirtualDrive> drive;
  ControlRig rig;
  std::shared_ptr<EventRecorder> events = std::make_shared<EventRecorder>();
  testing::TempDir dir;

  explicit Rip(std::shared_ptr<emulator::VirtualDrive> device) : drive(device), rig({{'D', std::move(device)}}) {
    rig.Host().Connect(events);
    EXPECT_TRUE(rig.Control().OpenDrive(0));
  }
  void Run() {
    events->lines.clear();
    ASSERT_TRUE(rig.Control().ExtractAudio());
    ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));
  }
};

emulator::FaultPlan Tray(emulator::TrayState state) {
  emulator::FaultPlan faults;
  faults.tray = state;
  return faults;
}

struct TakeOutCase {
  const char* name;
  std::function<void(Rip&)> takeOut;
};

TEST(DiscInTheDrive, ADiscTakenOutBetweenRipsLeavesTheFilesOfTheFirstAlone) {
  const TakeOutCase cases[] = {
      {"tray opened", [](Rip& rip) { ASSERT_TRUE(rip.rig.Control().Eject()); }},
      {"disc taken out", [](Rip& rip) { rip.drive->ChangeDisc(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rip rip(testing::AudioDrive());
    const std::vector<std::string> files = {rip.dir.File("one.wav"), rip.dir.File("two.wav")};
    ASSERT_TRUE(rip.rig.Control().AddTrackToExtractionQueue(1, files[0], 1));
    ASSERT_TRUE(rip.rig.Control().AddTrackToExtractionQueue(2, files[1], 2));
    rip.Run();
    std::vector<std::vector<std::uint8_t>> first;
    for (const auto& file : files) first.push_back(testing::ReadWholeFile(file));
    ASSERT_EQ(first[0].size(), kWavHeaderBytes + 2250u * kFrame);
    ASSERT_EQ(first[1].size(), kWavHeaderBytes + 1500u * kFrame);

    c.takeOut(rip);
    rip.Run();

    EXPECT_EQ(rip.events->lines, kRefusedRun);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(testing::ReadWholeFile(files[i]), first[i]) << files[i];
  }
}

TEST(DiscInTheDrive, AFirstRipWithoutADiscCreatesNoFile) {
  for (const auto tray : {emulator::TrayState::Empty, emulator::TrayState::Open}) {
    SCOPED_TRACE(static_cast<int>(tray));
    Rip rip(testing::AudioDrive(Tray(tray)));
    const std::string file = rip.dir.File("never.wav");
    ASSERT_TRUE(rip.rig.Control().AddRangeToExtractionQueue(0, 100, file, 1));

    rip.Run();

    EXPECT_EQ(rip.events->lines, kRefusedRun);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

struct ShortDiscCase {
  const char* name;
  std::vector<emulator::SyntheticTrack> tracks;
  std::int32_t firstTrackFrames;
};

TEST(DiscInTheDrive, AShortFirstTrackRipsToItsOwnFrames) {
  const ShortDiscCase cases[] = {
      {"one track of 1000 frames", {{.frames = 1000}}, 1000},
      {"300 frames of audio before data", {{.frames = 300}, {.frames = 4500, .data = true}}, 300},
      {"a disc of 10 frames", {{.frames = 10}}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto disc = emulator::DiscImage::Synthetic({.tracks = c.tracks, .seed = 11});
    ASSERT_NE(disc, nullptr);
    Rip rip(std::make_shared<emulator::VirtualDrive>(disc));
    const std::string file = rip.dir.File("one.wav");
    ASSERT_TRUE(rip.rig.Control().AddTrackToExtractionQueue(1, file, 1));

    rip.Run();

    ASSERT_GE(rip.events->lines.size(), 2u);
    EXPECT_EQ(rip.events->lines[0], "ExtractionStart");
    EXPECT_EQ(rip.events->lines[1], "ExtractingFileStart " + file + " 0 " + std::to_string(c.firstTrackFrames) + " 1");
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.firstTrackFrames) * kFrame);
    ASSERT_TRUE(disc->ReadStream(0, expected.data(), expected.size()));
    const auto wav = testing::ParseWav(file);
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->data, expected);
    testing::ExpectToolsSeeFrames(file, c.firstTrackFrames);
  }
}

}  // namespace
}  // namespace pelorin
