// The drive-facing methods on virtual drives: errors, media, track numbers, logging hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "control_rig.h"
#include "drive/cd_types.h"
#include "generated_bin.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using testing::AudioDrive;
using testing::ControlRig;

constexpr std::uint8_t kReadToc = 0x43;

TEST(DriveMethods, LastErrorDescribesTheLastFailureNotTheLastCommand) {
  emulator::FaultPlan faults;
  faults.failingCommands.push_back({kReadToc, emulator::SenseTriple{0x02, 0x3A, 0x00}, 1});
  ControlRig rig({{'D', AudioDrive(faults)}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  EXPECT_EQ(control.GetLastError(), cdNoAdditionalErrorData);
  EXPECT_EQ(control.GetErrorData(), "KEY: 0 ASC: 0 ASCQ: 0");

  EXPECT_FALSE(control.ReadTOC());
  EXPECT_EQ(control.GetErrorData(), "KEY: 2 ASC: 3A ASCQ: 0");
  EXPECT_EQ(control.GetLastError(), cdMediaNotPresent);
  EXPECT_TRUE(control.ReadTOC());
  EXPECT_TRUE(control.Eject());
  EXPECT_EQ(control.GetLastError(), cdMediaNotPresent) << "successes leave the stored failure alone";
}

TEST(DriveMethods, TrackQueriesReadTheDiscForEveryCall) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  drive->Log().Clear();
  EXPECT_EQ(control.GetTrackStartFrame(2), 2250) << "no ReadTOC was needed first";
  EXPECT_EQ(control.GetTrackLengthFrames(2), 1500);
  EXPECT_EQ(control.GetNumberOfTracks(), 3);
  EXPECT_FALSE(control.IsTrackCopyProhibited(2));
  EXPECT_TRUE(control.IsTrackCopyProhibited(1));
  EXPECT_TRUE(control.IsTrackAudio(3));
  EXPECT_EQ(control.GetMediaCDDBID(), "E003C03");
  EXPECT_EQ(drive->Log().BytesTransferred(kReadToc) > 0, true);
  std::size_t tocReads = 0;
  for (const auto& command : drive->Log().Entries()) tocReads += command.cdb[0] == kReadToc ? 1 : 0;
  EXPECT_EQ(tocReads, 7u);
}

// Tracks 4 to 6 of a longer disc, from the fixture sheet: the host's numbers are the disc's, and
// 1 to 3 are no tracks of it.
TEST(DriveMethods, TracksAreAnsweredByTheDiscsOwnNumbers) {
  testing::TempDir dir;
  std::filesystem::copy_file(PELORIN_TEST_DATA_DIR "/emulator/tracks_4_to_6.cue", dir.File("tracks_4_to_6.cue"));
  const auto bin = testing::GeneratedAudio(225, 5);
  ASSERT_TRUE(testing::WriteFile(dir.File("tracks_4_to_6.bin"), bin));
  std::string error;
  const auto disc = emulator::DiscImage::FromCueSheet(dir.File("tracks_4_to_6.cue"), error);
  ASSERT_NE(disc, nullptr) << error;
  ControlRig rig({{'D', std::make_shared<emulator::VirtualDrive>(disc)}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  EXPECT_EQ(control.FirstTrackNumber(), 4);
  EXPECT_EQ(control.GetNumberOfTracks(), 6) << "the last number, as hosts have always read it";
  struct Case {
    std::int16_t track;
    std::int32_t start, length;
    bool audio, prohibited;
  };
  for (const Case& c : {Case{4, 0, 100, true, true}, Case{5, 100, 75, true, false}, Case{6, 175, 50, true, true},
                        Case{7, 225, 0, false, false},  // the lead-out
                        Case{3, 0, 0, false, false}, Case{1, 0, 0, false, false}, Case{0, 0, 0, false, false}}) {
    SCOPED_TRACE(c.track);
    EXPECT_EQ(control.GetTrackStartFrame(c.track), c.start);
    EXPECT_EQ(control.GetTrackLengthFrames(c.track), c.length);
    EXPECT_EQ(control.IsTrackAudio(c.track), c.audio);
    EXPECT_EQ(control.IsTrackCopyProhibited(c.track), c.prohibited);
  }
  // Digit sums 2, 3 and 4 of the starts' seconds from the lead-in, 3 seconds, 3 tracks.
  EXPECT_EQ(control.GetMediaCDDBID(), "9000303");

  auto events = std::make_shared<testing::EventRecorder>();
  rig.Host().Connect(events);
  const std::string five = dir.File("five.wav");
  ASSERT_TRUE(control.AddTrackToExtractionQueue(5, five, 5));
  ASSERT_TRUE(control.ExtractAudio());
  ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));
  EXPECT_NE(std::find(events->lines.begin(), events->lines.end(), "ExtractingFileStart " + five + " 100 175 5"),
            events->lines.end());
  const auto wav = testing::ParseWav(five);
  ASSERT_TRUE(wav.has_value());
  EXPECT_TRUE(wav->data == std::vector<std::uint8_t>(bin.begin() + 100 * 2352, bin.begin() + 175 * 2352));
}

TEST(DriveMethods, MediaLoadedFollowsTheTray) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  EXPECT_TRUE(control.IsMediaLoaded());
  drive->SetTrayOpen(true);
  EXPECT_FALSE(control.IsMediaLoaded());
  EXPECT_EQ(control.GetLastError(), cdMediaNotPresent);
  EXPECT_TRUE(control.CloseDriveTray());
  EXPECT_TRUE(control.IsMediaLoaded());
}

TEST(DriveMethods, OpeningAnIndexThatNamesNoDriveLeavesNoneOpen) {
  ControlRig rig({{'D', AudioDrive()}, {'F', AudioDrive()}});
  auto& control = rig.Control();
  EXPECT_EQ(control.GetNumberOfCDDrives(), 2);
  EXPECT_EQ(control.GetDriveLetter(0), "D");
  EXPECT_EQ(control.GetDriveLetter(1), "F");
  EXPECT_TRUE(control.OpenDrive(0));
  EXPECT_FALSE(control.OpenDrive(5));
  EXPECT_FALSE(control.Eject());
  EXPECT_EQ(control.GetLastError(), cdNoError);
}

TEST(DriveMethods, LoggingReachesTheOpenDriveAndDrivesOpenedLater) {
  emulator::FaultPlan faults;
  faults.failingCommands.push_back({kReadToc, emulator::SenseTriple{0x02, 0x3A, 0x00}});
  ControlRig rig({{'D', AudioDrive(faults)}, {'F', AudioDrive(faults)}});
  auto& control = rig.Control();
  testing::TempDir dir;
  std::string missing = dir.File("no/such/folder/log.txt");
  std::string first = dir.File("first.log");
  std::string second = dir.File("second.log");

  ASSERT_TRUE(control.OpenDrive(0));
  EXPECT_FALSE(control.SetLogging(missing, true));
  EXPECT_FALSE(control.ReadTOC());

  ASSERT_TRUE(control.SetLogging(first, true));
  EXPECT_FALSE(control.ReadTOC());  // D, open at the time of the call
  ASSERT_TRUE(control.OpenDrive(1));
  EXPECT_FALSE(control.ReadTOC());  // F, opened afterwards
  std::string anything = "ignored";
  ASSERT_TRUE(control.SetLogging(anything, false));
  EXPECT_FALSE(control.ReadTOC());  // logging off: nothing

  ASSERT_TRUE(control.SetLogging(second, true));  // closes and completes the first file
  const auto bytes = testing::ReadWholeFile(first);
  const std::string text(bytes.begin(), bytes.end());
  const auto blocks = [&text](const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(blocks("ReadTableOfContents Failed.  - D: "), 1u) << text;
  EXPECT_EQ(blocks("ReadTableOfContents Failed.  - F: "), 1u) << text;
  EXPECT_NE(text.find("Sense Data: "), std::string::npos) << text;
  EXPECT_NE(text.find(" 0x70 0x0 0x2 0x0"), std::string::npos) << text;
}

}  // namespace
}  // namespace pelorin
