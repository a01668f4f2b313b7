// The drive-facing methods on virtual drives: errors, media, logging hand-over.
#include <gtest/gtest.h>

#include "control_rig.h"
#include "drive/cd_types.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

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
