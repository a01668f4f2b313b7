// The pass-through transport: its control block, its device access by system class, the
// device open and close around commands, and what it makes of the device's answers.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/device.h"
#include "platform/drive_table.h"
#include "scripted_device.h"
#include "transport/log_writer.h"
#include "transport/pass_through_request.h"
#include "transport/pass_through_transport.h"
#include "transport_rig.h"

namespace pelorin::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sense key 0x02 (not ready) with additional code 0x3A, medium not present, and qualifier 0x01 in
// byte 13, the last byte that reaches the caller.
const Bytes kNotReadySense = {0x70, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00,
                              0x00, 0x00, 0x00, 0x3A, 0x01, 0x00, 0x00, 0x00, 0x00};

// A sense buffer filled with a value the scripted answers don't use, so bytes that were never
// written stay recognisable.
std::array<std::uint8_t, 16> Marked() {
  std::array<std::uint8_t, 16> bytes;
  bytes.fill(0xEE);
  return bytes;
}

struct BlockCase {
  std::uint8_t cdbLength;
  std::uint32_t dataLength;
  bool dataOut;
  std::uint8_t expectedDataIn;
};

TEST(PassThroughBlock, CarriesTheCommandAsTheSystemExpectsIt) {
  const BlockCase cases[] = {
      {6, 0, false, platform::kScsiIoctlDataIn},  // a command without data travels as a read
      {10, 2352, false, platform::kScsiIoctlDataIn},
      {12, 12, true, platform::kScsiIoctlDataOut},
      {16, 0, true, platform::kScsiIoctlDataOut},
  };
  // The bytes differ from one another, so both a wrong order and a wrong cut-off show. With a
  // length of 6, bytes 6 to 15 of the block must be zero although the source goes on.
  const std::uint8_t cdb[16] = {0xBE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::uint8_t buffer[4];
  for (const auto& c : cases) {
    platform::PassThroughDirectBlock block;
    // Starting from 0xEE means that a field FillPassThroughBlock forgets to set can't pass as zero
    // by luck.
    std::memset(&block, 0xEE, sizeof block);
    FillPassThroughBlock(block, cdb, c.cdbLength, buffer, c.dataLength, c.dataOut, 30);
    const platform::ScsiPassThroughDirect& sptd = block.sptd;
    EXPECT_EQ(sptd.Length, sizeof(platform::ScsiPassThroughDirect));
    EXPECT_EQ(sptd.ScsiStatus, 0);
    EXPECT_EQ(sptd.PathId, 0);
    EXPECT_EQ(sptd.TargetId, 0);
    EXPECT_EQ(sptd.Lun, 0);
    EXPECT_EQ(sptd.CdbLength, c.cdbLength);
    EXPECT_EQ(sptd.SenseInfoLength, 32);
    EXPECT_EQ(sptd.DataIn, c.expectedDataIn);
    EXPECT_EQ(sptd.DataTransferLength, c.dataLength);
    EXPECT_EQ(sptd.TimeOutValue, 30u);
    EXPECT_EQ(sptd.DataBuffer, buffer);
    // The offset counts from the start of the whole block, since the sense area lies behind the
    // request structure and not within it.
    EXPECT_EQ(sptd.SenseInfoOffset, offsetof(platform::PassThroughDirectBlock, SenseArea));
    Bytes expectedCdb(cdb, cdb + c.cdbLength);
    expectedCdb.resize(16, 0);
    EXPECT_EQ(Bytes(sptd.Cdb, sptd.Cdb + 16), expectedCdb);
    EXPECT_EQ(block.Filler, 0u);
    EXPECT_EQ(Bytes(block.SenseArea, block.SenseArea + 32), Bytes(32, 0));
  }
}

struct AccessCase {
  OsClass osClass;
  bool initialises;
  std::uint32_t access;
  std::uint32_t share;
};

TEST(PassThroughTransport, TakesItsDeviceAccessFromTheSystemClass) {
  // On Win32, 0x80000000 is generic read and 0xC0000000 is read and write together; share mode 0x1
  // allows other readers, 0x3 other readers and writers. NT 4 gets the narrower pair.
  const AccessCase cases[] = {
      {OsClass::WindowsNT4, true, 0x80000000u, 0x1u},
      {OsClass::Windows2000, true, 0xC0000000u, 0x3u},
      {OsClass::WindowsVista, true, 0xC0000000u, 0x3u},
      {OsClass::Windows95, false, 0, 0},
      {OsClass::Windows98, false, 0, 0},
      {OsClass::Unrecognized, false, 0, 0},
  };
  for (const auto& c : cases) {
    LogWriter log;
    PassThroughTransport transport(c.osClass);
    EXPECT_EQ(transport.InitializeBus(&log), c.initialises) << static_cast<int>(c.osClass);
    // A refused initialisation must leave both values at zero, not at a usable default.
    EXPECT_EQ(transport.DesiredAccess(), c.access);
    EXPECT_EQ(transport.ShareMode(), c.share);
  }
  // The class is one that works, so the missing log alone causes the refusal.
  PassThroughTransport withoutLog(OsClass::Windows2000);
  EXPECT_FALSE(withoutLog.InitializeBus(nullptr));
  // Left to its own probe, the transport works exactly where the probe's class picks it;
  // natively there is no Windows version, which is why the native build names its class.
  LogWriter log;
  PassThroughTransport probed;
  // Compares with the probe's own pick instead of a fixed answer, so the test holds on Windows and
  // on the native build alike.
  EXPECT_EQ(probed.InitializeBus(&log), SelectTransport(PlatformProbe().GetOsClass()) == TransportKind::PassThrough);
}

// Counts the opens and closes that ExecuteCommand makes through the table of operations.
class CountingTransport : public PassThroughTransport {
 public:
  CountingTransport() : PassThroughTransport(OsClass::Windows2000) {}
  bool OpenDevice(DeviceAddress* drive) override {
    // Counted before the base class tries, so an open that fails is counted too.
    ++opens;
    return PassThroughTransport::OpenDevice(drive);
  }
  void CloseDevice(DeviceAddress* drive) override {
    ++closes;
    PassThroughTransport::CloseDevice(drive);
  }
  int opens = 0;
  int closes = 0;
};

class PassThroughDeviceTest : public ::testing::Test {
 protected:
  // InitializeBus comes first because it sets the device access that opening relies on;
  // SetDriveParameters then fills the address for the rig letter. The device stays closed until a
  // test or a command opens it.
  void SetUp() override {
    platform::DriveTable::AttachVirtualDevice(kRigLetter, device_);
    ASSERT_TRUE(transport_.InitializeBus(&log_));
    ASSERT_TRUE(transport_.SetDriveParameters(kRigLetter, &drive_));
  }
  void TearDown() override {
    // The qualified name bypasses the counting override. It closes a handle that a test left open,
    // and also runs when the handle is already kNoDevice.
    transport_.PassThroughTransport::CloseDevice(&drive_);
    platform::DriveTable::Reset();
  }
  // Sends six zero bytes without a data buffer, the smallest command that shows whether the device
  // is reached. The sense pointer may be null.
  bool TestUnitReady(std::uint8_t* sense) {
    const std::uint8_t cdb[6] = {0x00};
    return transport_.ExecuteCommand(cdb, &drive_, 6, nullptr, 0, 0, sense, 30);
  }

  std::shared_ptr<ScriptedDevice> device_ = std::make_shared<ScriptedDevice>();
  // Declared before the transport and therefore destroyed after it, so the log whose address
  // InitializeBus received outlives the transport.
  LogWriter log_;
  CountingTransport transport_;
  DeviceAddress drive_;
};

TEST_F(PassThroughDeviceTest, OpensAndClosesTheDeviceAroundEachCommandUnlessHeldOpen) {
  EXPECT_TRUE(TestUnitReady(nullptr));
  EXPECT_TRUE(TestUnitReady(nullptr));
  EXPECT_EQ(transport_.opens, 2);
  EXPECT_EQ(transport_.closes, 2);
  EXPECT_EQ(drive_.DeviceHandle, platform::kNoDevice);

  ASSERT_TRUE(transport_.OpenDevice(&drive_));
  // From here ExecuteCommand must neither open nor close. The third open counted below is the
  // explicit one above, and the closes stay at 2.
  drive_.HeldOpen = 1;
  const platform::DeviceHandle held = drive_.DeviceHandle;
  EXPECT_TRUE(TestUnitReady(nullptr));
  EXPECT_TRUE(TestUnitReady(nullptr));
  EXPECT_EQ(transport_.opens, 3);
  EXPECT_EQ(transport_.closes, 2);
  EXPECT_EQ(drive_.DeviceHandle, held);
  // An explicit CloseDevice works even while HeldOpen is still set; the flag only governs what
  // ExecuteCommand does by itself.
  transport_.CloseDevice(&drive_);
  drive_.HeldOpen = 0;
  EXPECT_EQ(drive_.DeviceHandle, platform::kNoDevice);
  // Two commands with their own open and two over the held handle.
  EXPECT_EQ(device_->Commands().size(), 4u);
}

TEST_F(PassThroughDeviceTest, ACommandWithoutDataTravelsAsARead) {
  EXPECT_TRUE(TestUnitReady(nullptr));
  const auto commands = device_->Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].cdb, Bytes(6, 0));
  EXPECT_FALSE(commands[0].dataOut);
  EXPECT_EQ(commands[0].dataLength, 0u);
}

TEST_F(PassThroughDeviceTest, GoodStatusWithAShortTransferSucceeds) {
  // Ten bytes answer a request for 96. The shortfall isn't an error: the status alone decides the
  // result.
  device_->Answer({Bytes(10, 0x5A), platform::kScsiStatusGood, {}});
  const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 96, 0};
  Bytes data(96, 0);
  EXPECT_TRUE(transport_.ExecuteCommand(inquiry, &drive_, 6, data.data(), 96, 0, nullptr, 30));
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 10), Bytes(10, 0x5A));
}

TEST_F(PassThroughDeviceTest, NonGoodStatusFailsWithTheFirstFourteenSenseBytes) {
  device_->Answer({{}, platform::kScsiStatusCheckCondition, kNotReadySense});
  auto sense = Marked();
  EXPECT_FALSE(TestUnitReady(sense.data()));
  Bytes expected(kNotReadySense.begin(), kNotReadySense.begin() + 14);
  expected.push_back(0xEE);
  expected.push_back(0xEE);
  EXPECT_EQ(Bytes(sense.begin(), sense.end()), expected);
  // The device is closed after a failed command as well, so a refused command doesn't leak its
  // handle.
  EXPECT_EQ(transport_.closes, 1);
}

TEST_F(PassThroughDeviceTest, AnUnreachableDeviceFailsWithSenseUntouched) {
  // Setting the parameters succeeds for a letter without a device; the failure appears only when
  // the device is opened.
  ASSERT_TRUE(transport_.SetDriveParameters('Q', &drive_));  // no device behind Q
  auto sense = Marked();
  EXPECT_FALSE(TestUnitReady(sense.data()));
  // Untouched sense lets a caller tell a command that never reached a drive from one that the
  // drive refused.
  EXPECT_EQ(sense, Marked());
  EXPECT_EQ(drive_.DeviceHandle, platform::kNoDevice);
  // An open that failed isn't followed by a close.
  EXPECT_EQ(transport_.closes, 0);

  // Held open but its open failed: every command fails in the pass-through call itself.
  drive_.HeldOpen = 1;
  EXPECT_FALSE(transport_.OpenDevice(&drive_));
  EXPECT_FALSE(TestUnitReady(sense.data()));
  EXPECT_EQ(sense, Marked());
  EXPECT_TRUE(device_->Commands().empty());
}

TEST_F(PassThroughDeviceTest, SetDriveParametersResetsTheAddressAndForgetsTheHandle) {
  ASSERT_TRUE(transport_.OpenDevice(&drive_));
  const platform::DeviceHandle open = drive_.DeviceHandle;
  // Values other than zero, so the reset to zero can be seen.
  drive_.HostAdapter = 3;
  drive_.Target = 4;
  drive_.Lun = 5;
  // The saved handle is now the only way to reach the open device, as the address no longer holds
  // it.
  EXPECT_TRUE(transport_.SetDriveParameters('W', &drive_));
  EXPECT_EQ(drive_.DriveLetter, 'W');
  EXPECT_EQ(drive_.HostAdapter, 0);
  EXPECT_EQ(drive_.Target, 0);
  EXPECT_EQ(drive_.Lun, 0);
  EXPECT_EQ(drive_.DeviceHandle, platform::kNoDevice);
  // Forgotten, not closed: the old handle still reaches the device.
  platform::PassThroughDirectBlock block;
  const std::uint8_t cdb[6] = {0x00};
  FillPassThroughBlock(block, cdb, 6, nullptr, 0, false, 30);
  EXPECT_TRUE(platform::SendPassThroughDirect(open, block));
  // Nobody else knows this handle any more, so the test has to close it.
  platform::CloseDeviceFile(open);
}

TEST_F(PassThroughDeviceTest, OpeningAnOpenDeviceAgainClosesTheFirstHandle) {
  ASSERT_TRUE(transport_.OpenDevice(&drive_));
  const platform::DeviceHandle first = drive_.DeviceHandle;
  // OpenDevice itself must give up the handle already in the address. A caller that opens twice
  // then needs only one close, here the one in TearDown.
  ASSERT_TRUE(transport_.OpenDevice(&drive_));
  EXPECT_NE(drive_.DeviceHandle, first);
  platform::PassThroughDirectBlock block;
  const std::uint8_t cdb[6] = {0x00};
  FillPassThroughBlock(block, cdb, 6, nullptr, 0, false, 30);
  // Sending over the first handle must fail, which shows that it was closed and not merely
  // overwritten.
  EXPECT_FALSE(platform::SendPassThroughDirect(first, block));
}

TEST(PassThroughTransport, DeviceOperationsNeedAnInitialisedTransportAndADrive) {
  auto device = std::make_shared<ScriptedDevice>();
  platform::DriveTable::AttachVirtualDevice(kRigLetter, device);
  PassThroughTransport transport(OsClass::Windows2000);
  DeviceAddress drive;
  drive.DriveLetter = kRigLetter;
  // The drive letter has a device behind it, so only the missing initialisation can cause this
  // failure.
  EXPECT_FALSE(transport.OpenDevice(&drive));
  EXPECT_EQ(drive.DeviceHandle, platform::kNoDevice);
  LogWriter log;
  ASSERT_TRUE(transport.InitializeBus(&log));
  EXPECT_FALSE(transport.OpenDevice(nullptr));
  EXPECT_FALSE(transport.SetDriveParameters(kRigLetter, nullptr));
  const std::uint8_t cdb[6] = {0x00};
  EXPECT_FALSE(transport.ExecuteCommand(cdb, nullptr, 6, nullptr, 0, 0, nullptr, 30));
  // A reset touches nothing and always answers TRUE.
  EXPECT_TRUE(transport.ResetDevice(nullptr, 30));
  EXPECT_TRUE(device->Commands().empty());
  platform::DriveTable::Reset();
}

// The SG_IO path, on whatever optical drive the machine has.
TEST(PassThroughTransport, InquiresARealDriveThroughSgIo) {
  const std::filesystem::path node = "/dev/sr0";
  std::error_code error;
  // The overload with an error code reports a failed lookup as absence instead of throwing.
  if (!std::filesystem::exists(node, error)) GTEST_SKIP() << "skipped: no " << node << " on this machine";
  platform::DriveTable::Set({{'D', node.string()}});
  LogWriter log;
  PassThroughTransport transport(OsClass::Windows2000);
  DeviceAddress drive;
  ASSERT_TRUE(transport.InitializeBus(&log));
  ASSERT_TRUE(transport.SetDriveParameters('D', &drive));
  // Opening once up front separates a lack of permission, which skips the test, from a failing
  // INQUIRY, which fails it. The table is reset first because the skip returns at once.
  if (!transport.OpenDevice(&drive)) {
    platform::DriveTable::Reset();
    GTEST_SKIP() << "skipped: " << node << " cannot be opened by this user";
  }
  // Closed again so that ExecuteCommand goes through its own open and close.
  transport.CloseDevice(&drive);
  // Byte 4 is the allocation length and matches the 36-byte buffer.
  const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
  std::uint8_t data[36] = {};
  std::uint8_t sense[16] = {};
  EXPECT_TRUE(transport.ExecuteCommand(inquiry, &drive, 6, data, 36, 0, sense, 30));
  // The device type is in the low five bits; the mask drops the peripheral qualifier in the top
  // three.
  EXPECT_EQ(data[0] & 0x1F, 0x05) << "peripheral device type of an optical drive";
  platform::DriveTable::Reset();
}

}  // namespace
}  // namespace pelorin::testing
