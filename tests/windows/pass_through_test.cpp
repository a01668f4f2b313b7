// The pass-through transport under the NT-family versions: a virtual drive reached through the
// device seam with the access of the reported class, and a real device that takes no SCSI
// commands failing without touching what the caller gave it.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>

#include <algorithm>
#include <cstddef>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "emulator/drive/virtual_drive_table.h"
#include "platform/device.h"
#include "platform/drive_table.h"
#include "reported_system.h"
#include "support/scoped_env.h"
#include "transport/log_writer.h"
#include "transport/pass_through_request.h"
#include "transport/pass_through_transport.h"

namespace pelorin::testing {
namespace {

// Our block against the system's own declaration, in this build's pointer size: the 32-bit
// build checks the 32-bit layout, the 64-bit build the 64-bit one.
using Ours = platform::ScsiPassThroughDirect;
static_assert(sizeof(Ours) == sizeof(SCSI_PASS_THROUGH_DIRECT));
static_assert(offsetof(Ours, CdbLength) == offsetof(SCSI_PASS_THROUGH_DIRECT, CdbLength));
static_assert(offsetof(Ours, DataIn) == offsetof(SCSI_PASS_THROUGH_DIRECT, DataIn));
static_assert(offsetof(Ours, DataTransferLength) == offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength));
static_assert(offsetof(Ours, TimeOutValue) == offsetof(SCSI_PASS_THROUGH_DIRECT, TimeOutValue));
static_assert(offsetof(Ours, DataBuffer) == offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer));
static_assert(offsetof(Ours, SenseInfoOffset) == offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset));
static_assert(offsetof(Ours, Cdb) == offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb));
static_assert(platform::kIoctlScsiPassThroughDirect == IOCTL_SCSI_PASS_THROUGH_DIRECT);
static_assert(platform::kScsiIoctlDataIn == SCSI_IOCTL_DATA_IN && platform::kScsiIoctlDataOut == SCSI_IOCTL_DATA_OUT);

constexpr std::uint8_t kInquiry[6] = {0x12, 0, 0, 0, 36, 0};  // INQUIRY, 36 bytes
constexpr std::uint8_t kUntouched = 0xEE;

class PassThroughUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(system_, nullptr) << kWineVersionSetting << " names no version that these tests know";
    ASSERT_EQ(system_->transport, TransportKind::PassThrough) << "runs only where pass-through is chosen";
    platform::DriveTable::Reset();
    emulator::InstallVirtualDrives();
    ASSERT_TRUE(transport_.InitializeBus(&log_));
  }
  void TearDown() override { platform::DriveTable::Reset(); }

  const ReportedSystem* system_ = ReportedSystemOfThisCopy();
  LogWriter log_;
  PassThroughTransport transport_;  // its own probe picks the access
};

TEST_F(PassThroughUnderWine, ReachesAVirtualDriveWithTheAccessOfItsClass) {
  const ScopedEnv drives("PELORIN_DRIVES", std::string("V=virtual:sample"));
  EXPECT_EQ(transport_.DesiredAccess(), system_->passThroughAccess);
  EXPECT_EQ(transport_.ShareMode(), system_->passThroughShare);

  DeviceAddress drive;
  ASSERT_TRUE(transport_.SetDriveParameters('V', &drive));
  std::array<char, 36> data{};
  std::uint8_t sense[16] = {};
  ASSERT_TRUE(transport_.ExecuteCommand(kInquiry, &drive, 6, data.data(), 36, 0, sense, 30));
  EXPECT_EQ(data[0] & 0x1F, 0x05);  // an optical drive
  EXPECT_EQ(std::string(data.data() + 8, 8), "PELORIN ");
  // Opened and closed around the one command, as a drive that is not held open is.
  EXPECT_EQ(drive.DeviceHandle, platform::kNoDevice);
}

// C: is the prefix's folder-backed disk: Wine opens it as a device, but nothing behind it
// carries SCSI commands, so DeviceIoControl itself fails.
TEST_F(PassThroughUnderWine, ARealDeviceThatTakesNoCommandsFailsCleanly) {
  const ScopedEnv drives("PELORIN_DRIVES", std::nullopt);
  ASSERT_FALSE(platform::DriveTable::Lookup('C').has_value()) << "C: must be the system's own letter";
  DeviceAddress drive;
  ASSERT_TRUE(transport_.SetDriveParameters('C', &drive));
  ASSERT_TRUE(transport_.OpenDevice(&drive)) << "Wine refused \\\\.\\C: with the access of this class";
  drive.HeldOpen = 1;

  // At the seam: the system's answer is FALSE and the block comes back as it went.
  platform::PassThroughDirectBlock block;
  FillPassThroughBlock(block, kInquiry, 6, nullptr, 0, false, 30);
  block.sptd.ScsiStatus = kUntouched;
  std::fill(std::begin(block.SenseArea), std::end(block.SenseArea), kUntouched);
  EXPECT_FALSE(platform::SendPassThroughDirect(drive.DeviceHandle, block));
  EXPECT_EQ(block.sptd.ScsiStatus, kUntouched);
  for (const std::uint8_t byte : block.SenseArea) EXPECT_EQ(byte, kUntouched);

  // Through the transport: FALSE, and neither the caller's data nor its sense is written.
  std::array<std::uint8_t, 36> data;
  std::array<std::uint8_t, 16> sense;
  data.fill(kUntouched);
  sense.fill(kUntouched);
  EXPECT_FALSE(transport_.ExecuteCommand(kInquiry, &drive, 6, data.data(), 36, 0, sense.data(), 30));
  for (const std::uint8_t byte : data) EXPECT_EQ(byte, kUntouched);
  for (const std::uint8_t byte : sense) EXPECT_EQ(byte, kUntouched);

  transport_.CloseDevice(&drive);
  EXPECT_EQ(drive.DeviceHandle, platform::kNoDevice);
}

}  // namespace
}  // namespace pelorin::testing
