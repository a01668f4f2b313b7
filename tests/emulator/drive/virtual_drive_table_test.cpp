// Letters of the drive table that name virtual drives, end to end through the device seam.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/drive/virtual_drive_table.h"
#include "emulator/scsi_exchange.h"
#include "platform/device.h"
#include "platform/drive_table.h"

namespace pelorin::emulator::testing {
namespace {

class EmulatorVirtualLetters : public ::testing::Test {
 protected:
  void SetUp() override { InstallVirtualDrives(); }
  void TearDown() override {
    platform::DriveTable::SetVirtualDeviceFactory(nullptr);
    platform::DriveTable::Reset();
  }
};

TEST_F(EmulatorVirtualLetters, SampleDiscAnswersThroughThePassThroughSeam) {
  platform::DriveTable::Set({{'V', "virtual:sample"}});
  const platform::DeviceHandle handle =
      platform::CreateDeviceFile("\\\\.\\V:", platform::kGenericRead, platform::kFileShareRead);
  ASSERT_NE(handle, platform::kNoDevice) << platform::DriveTable::LastError();

  std::uint8_t toc[804] = {};
  platform::PassThroughDirectBlock block;
  std::memset(&block, 0, sizeof block);
  block.sptd.CdbLength = 10;
  block.sptd.SenseInfoLength = sizeof block.SenseArea;
  block.sptd.SenseInfoOffset = offsetof(platform::PassThroughDirectBlock, SenseArea);
  block.sptd.DataIn = platform::kScsiIoctlDataIn;
  block.sptd.DataTransferLength = sizeof toc;
  block.sptd.DataBuffer = toc;
  const std::uint8_t readToc[10] = {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0};
  std::memcpy(block.sptd.Cdb, readToc, sizeof readToc);
  ASSERT_TRUE(platform::SendPassThroughDirect(handle, block));
  EXPECT_EQ(block.sptd.ScsiStatus, platform::kScsiStatusGood);
  EXPECT_EQ(block.sptd.DataTransferLength, 4u + 6 * 8);
  EXPECT_EQ(toc[3], 5);  // five tracks

  block.sptd.Cdb[0] = 0xD5;  // the standard profile has no vendor reads
  ASSERT_TRUE(platform::SendPassThroughDirect(handle, block));
  EXPECT_EQ(block.sptd.ScsiStatus, platform::kScsiStatusCheckCondition);
  EXPECT_EQ(block.SenseArea[2], 0x05);
  EXPECT_EQ(block.SenseArea[12], 0x20);
  platform::CloseDeviceFile(handle);

  // The table keeps the drive: its state outlives a handle.
  EXPECT_EQ(platform::DriveTable::VirtualDevice('V'), platform::DriveTable::VirtualDevice('V'));
}

TEST_F(EmulatorVirtualLetters, UnusableSpecIsReportedByTheTable) {
  platform::DriveTable::Set({{'V', "virtual:/nonexistent/album.cue"}, {'W', "virtual:disc.iso"}});
  EXPECT_EQ(platform::DriveTable::VirtualDevice('V'), nullptr);
  EXPECT_EQ(platform::DriveTable::LastError(), "drive V: /nonexistent/album.cue: cannot open the sheet");
  EXPECT_EQ(platform::DriveTable::VirtualDevice('W'), nullptr);
  EXPECT_EQ(platform::DriveTable::LastError(),
            "drive W: virtual drive 'disc.iso': expected 'sample', a .cue sheet or a .json description file");
}

TEST(EmulatorMakeVirtualDrive, FromSheetAndFromDescriptionFile) {
  TempFolder folder;
  folder.WriteBytes("disc.bin", std::vector<std::uint8_t>(30 * 2352, 9));
  const std::string sheet = folder.Write("disc.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
  const std::string description = folder.Write(
      "drive.json", R"({"disc": {"cue": "disc.cue"}, "profile": {"vendor": "ACME"}, "faults": {"tray": "open"}})");
  std::string error;
  const auto fromSheet = MakeVirtualDrive(sheet, error);
  ASSERT_NE(fromSheet, nullptr) << error;
  const Answer read = Send(*fromSheet, ReadCdBlock(29, 1, 0x10), 2352);
  EXPECT_TRUE(read.Good());
  EXPECT_EQ(read.data[100], 9);

  const auto fromDescription = MakeVirtualDrive(description, error);
  ASSERT_NE(fromDescription, nullptr) << error;
  EXPECT_EQ(FormatSense(Send(*fromDescription, {0, 0, 0, 0, 0, 0}).sense), "02/3A/02");
  const Answer inquiry = Send(*fromDescription, {0x12, 0, 0, 0, 36, 0}, 36);
  EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 16), "ACME    ");
}

}  // namespace
}  // namespace pelorin::emulator::testing
