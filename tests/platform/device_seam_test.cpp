#include "platform/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/drive_table.h"

namespace pelorin::platform {
namespace {

// Fails every command with a fixed sense after moving half the data, so that the seam's
// copying of status, sense and transfer count shows.
class HalfThenCheck : public ScsiDevice {
 public:
  void Execute(ScsiExchange& exchange) override {
    commands.emplace_back(exchange.cdb, exchange.cdb + exchange.cdbLength);
    dataOut = exchange.dataOut;
    std::memset(exchange.data, 0xA5, exchange.dataLength / 2);
    exchange.transferred = exchange.dataLength / 2;
    exchange.status = kScsiStatusCheckCondition;
    const std::uint8_t sense[18] = {0x70, 0, 0x03, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x11, 0x05};
    std::memcpy(exchange.sense, sense, sizeof sense);
    exchange.senseLength = sizeof sense;
  }
  std::vector<std::vector<std::uint8_t>> commands;
  bool dataOut = true;
};

TEST(DeviceSeam, HandsVirtualLettersToTheirDevice) {
  auto drive = std::make_shared<HalfThenCheck>();
  DriveTable::Set({});
  DriveTable::AttachVirtualDevice('V', drive);

  EXPECT_EQ(CreateDeviceFile("\\\\.\\W:", kGenericRead, kFileShareRead), kNoDevice);
  EXPECT_EQ(CreateDeviceFile("V:", kGenericRead, kFileShareRead), kNoDevice);
  const DeviceHandle handle = CreateDeviceFile("\\\\.\\V:", kGenericRead, kFileShareRead);
  ASSERT_NE(handle, kNoDevice);

  std::uint8_t data[64] = {};
  PassThroughDirectBlock block;
  std::memset(&block, 0, sizeof block);
  block.sptd.CdbLength = 10;
  block.sptd.SenseInfoLength = 32;
  block.sptd.DataIn = kScsiIoctlDataIn;
  block.sptd.DataTransferLength = sizeof data;
  block.sptd.DataBuffer = data;
  block.sptd.SenseInfoOffset = offsetof(PassThroughDirectBlock, SenseArea);
  block.sptd.Cdb[0] = 0x28;
  ASSERT_TRUE(SendPassThroughDirect(handle, block));
  EXPECT_EQ(block.sptd.ScsiStatus, kScsiStatusCheckCondition);
  EXPECT_EQ(block.sptd.DataTransferLength, 32u);
  EXPECT_EQ(block.SenseArea[2], 0x03);
  EXPECT_EQ(block.SenseArea[12], 0x11);
  EXPECT_EQ(block.SenseArea[13], 0x05);
  EXPECT_EQ(data[31], 0xA5);
  EXPECT_EQ(data[32], 0x00);
  ASSERT_EQ(drive->commands.size(), 1u);
  EXPECT_EQ(drive->commands[0].size(), 10u);
  EXPECT_FALSE(drive->dataOut);

  CloseDeviceFile(handle);
  EXPECT_FALSE(SendPassThroughDirect(handle, block)) << "a closed handle no longer reaches the drive";
  DriveTable::Reset();
}

}  // namespace
}  // namespace pelorin::platform
