// The whole stack as a host meets it on each system: the control's drive manager picks the
// transport by the reported version, finds the virtual drive through it, and a threaded
// extraction delivers its events, posted to a real window, in order on the host's thread.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/pelorin_host.h"
#include "emulator/disc/disc_image.h"
#include "emulator/drive/virtual_drive_table.h"
#include "platform/sync.h"
#include "reported_system.h"
#include "support/scoped_env.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

// The end is exclusive: 400 - 100 gives 300 frames, which is what the size check at the end of the
// test counts on.
constexpr std::int32_t kFirstFrame = 100;
constexpr std::int32_t kEndFrame = 400;
constexpr std::size_t kFrameBytes = 2352;

// Turns each callback into one text line, so a whole extraction can be compared as a list. Line i
// and thread i belong to the same event. Nothing is locked, so this relies on the callbacks
// arriving on one thread, which the test checks afterwards.
class Recorder : public PelorinEvents {
 public:
  void ExtractionStart() override { Add("start"); }
  void ExtractingFileStart(const std::string&, std::int32_t first, std::int32_t end, std::int32_t id) override {
    Add("file " + std::to_string(first) + " " + std::to_string(end) + " " + std::to_string(id));
  }
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override {
    // Progress reports are dropped; any other status adds a line and so breaks the exact
    // comparison in the test.
    if (status != ReadingData) Add("status " + std::to_string(status) + " " + std::to_string(frame));
  }
  void ExtractingFileEnd() override { Add("file end"); }
  void ExtractionEnd() override { Add("end"); }

  std::vector<std::string> lines;
  std::vector<std::uint32_t> threads;

 private:
  void Add(std::string line) {
    lines.push_back(std::move(line));
    threads.push_back(platform::CurrentThreadId());
  }
};

TEST(ControlStack, ReachesTheVirtualDriveThroughTheTransportOfTheReportedSystem) {
  const ReportedSystem* system = ReportedSystemOfThisCopy();
  ASSERT_NE(system, nullptr) << "no version named in " << kWineVersionSetting;
  // The emulated ASPI library beside the program reads the same setting for its drive table.
  const ScopedEnv drives("PELORIN_DRIVES", std::string("V=virtual:sample"));
  emulator::InstallVirtualDrives();
  std::string error;
  auto host = PelorinHost::Create(&error);
  ASSERT_NE(host, nullptr) << error;
  auto& control = host->Control();

  // Reached in a 64-bit build under win95, win98 or winme, whose rows then name no transport.
  if (system->transport == TransportKind::None) {
    EXPECT_EQ(control.GetNumberOfCDDrives(), 0) << "no transport, so no drives";
    return;
  }
  ASSERT_EQ(control.GetNumberOfCDDrives(), 1);
  EXPECT_EQ(control.GetDriveLetter(0), "V");
  ASSERT_TRUE(control.OpenDrive(0));
  ASSERT_TRUE(control.ReadTOC());
  EXPECT_EQ(control.GetNumberOfTracks(), 5);

  // Connected before the extraction starts so that "start" is recorded too; the test keeps its own
  // reference to read the lines afterwards.
  auto events = std::make_shared<Recorder>();
  host->Connect(events);
  TempDir folder;
  const std::string file = folder.File("range.wav");
  // Overlapping reads must leave no trace in the output: a repeated or lost frame would show in
  // the size or byte comparison below.
  control.SetJitterMode(Always);
  control.SetJitterOverLap(2);
  // The 9 is the caller's id, expected back as the last number of "file 100 400 9".
  ASSERT_TRUE(control.AddRangeToExtractionQueue(kFirstFrame, kEndFrame, file, 9));
  ASSERT_TRUE(control.ExtractAudio());
  // Events reach the recorder while this thread pumps, so the lines are read only after it
  // returns.
  ASSERT_TRUE(host->PumpUntilExtractionEnds(120000));

  EXPECT_EQ(events->lines, (std::vector<std::string>{"start", "file 100 400 9", "file end", "end"}));
  for (const auto thread : events->threads) EXPECT_EQ(thread, platform::CurrentThreadId());

  const std::vector<std::uint8_t> wav = ReadWholeFile(file);
  const std::size_t audioBytes = (kEndFrame - kFirstFrame) * kFrameBytes;
  // 300 * 2352 = 705600 audio bytes after a 44-byte header, 705644 in all. A mismatch stops the
  // test here, before memcmp could read past a short file.
  ASSERT_EQ(wav.size(), 44 + audioBytes);
  std::vector<std::uint8_t> disc(audioBytes);
  // Frame 100 starts at byte 235200 of the image.
  ASSERT_TRUE(emulator::DiscImage::Sample()->ReadStream(kFirstFrame * static_cast<std::int64_t>(kFrameBytes),
                                                         disc.data(), disc.size()));
  EXPECT_EQ(std::memcmp(wav.data() + 44, disc.data(), audioBytes), 0) << "the WAV holds the disc's frames";
}

}  // namespace
}  // namespace pelorin::testing
