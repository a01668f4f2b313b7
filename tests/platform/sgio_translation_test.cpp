#include "platform/posix/sgio_translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pelorin::platform {
namespace {

PassThroughDirectBlock ReadCdBlock(std::uint8_t* buffer, std::uint32_t length, std::uint8_t dataIn) {
  PassThroughDirectBlock block;
  std::memset(&block, 0, sizeof block);
  block.sptd.Length = sizeof block.sptd;
  block.sptd.CdbLength = 12;
  block.sptd.SenseInfoLength = 32;
  block.sptd.DataIn = dataIn;
  block.sptd.DataTransferLength = length;
  block.sptd.TimeOutValue = 30;
  block.sptd.DataBuffer = buffer;
  block.sptd.SenseInfoOffset = offsetof(PassThroughDirectBlock, SenseArea);
  block.sptd.Cdb[0] = 0xBE;
  return block;
}

TEST(SgIoTranslation, CarriesTheBlockIntoTheHeader) {
  std::uint8_t buffer[2352];
  struct Case {
    std::uint32_t length;
    std::uint8_t dataIn;
    int direction;
  } cases[] = {
      {sizeof buffer, kScsiIoctlDataIn, SG_DXFER_FROM_DEV},
      {sizeof buffer, kScsiIoctlDataOut, SG_DXFER_TO_DEV},
      {0, kScsiIoctlDataIn, SG_DXFER_NONE},
  };
  for (const auto& c : cases) {
    auto block = ReadCdBlock(buffer, c.length, c.dataIn);
    sg_io_hdr_t header;
    ASSERT_TRUE(BuildSgIoHeader(block, header));
    EXPECT_EQ(header.interface_id, 'S');
    EXPECT_EQ(header.dxfer_direction, c.direction);
    EXPECT_EQ(header.cmd_len, 12);
    EXPECT_EQ(header.cmdp, block.sptd.Cdb);
    EXPECT_EQ(header.dxfer_len, c.length);
    EXPECT_EQ(header.dxferp, buffer);
    EXPECT_EQ(header.mx_sb_len, 32);
    EXPECT_EQ(header.sbp, block.SenseArea);
    EXPECT_EQ(header.timeout, 30000u);
  }
}

TEST(SgIoTranslation, RefusesMalformedBlocks) {
  std::uint8_t buffer[16];
  auto tooLong = ReadCdBlock(buffer, sizeof buffer, kScsiIoctlDataIn);
  tooLong.sptd.CdbLength = 17;
  auto senseOutside = ReadCdBlock(buffer, sizeof buffer, kScsiIoctlDataIn);
  senseOutside.sptd.SenseInfoOffset = sizeof(PassThroughDirectBlock) - 8;
  sg_io_hdr_t header;
  EXPECT_FALSE(BuildSgIoHeader(tooLong, header));
  EXPECT_FALSE(BuildSgIoHeader(senseOutside, header));
}

TEST(SgIoTranslation, FoldsAdapterAndDriverFailuresIntoAFailedCall) {
  std::uint8_t buffer[2352];
  struct Case {
    unsigned short host, driver;
    unsigned char status;
    int resid;
    bool reached;
    std::uint32_t moved;
  } cases[] = {
      {0, 0, 0x00, 0, true, 2352},
      {0, 0, 0x00, 352, true, 2000},  // a short transfer still arrived
      {0, 0x08, 0x02, 2352, true, 0},  // CHECK CONDITION with sense
      {0x01, 0, 0x00, 0, false, 0},   // the adapter never reached the device
      {0, 0x06, 0x00, 0, false, 0},   // the driver timed the command out
  };
  for (const auto& c : cases) {
    auto block = ReadCdBlock(buffer, sizeof buffer, kScsiIoctlDataIn);
    sg_io_hdr_t header;
    ASSERT_TRUE(BuildSgIoHeader(block, header));
    header.host_status = c.host;
    header.driver_status = c.driver;
    header.status = c.status;
    header.resid = c.resid;
    EXPECT_EQ(ApplySgIoResult(header, block), c.reached);
    if (c.reached) {
      EXPECT_EQ(block.sptd.ScsiStatus, c.status);
      EXPECT_EQ(block.sptd.DataTransferLength, c.moved);
    }
  }
}

}  // namespace
}  // namespace pelorin::platform
