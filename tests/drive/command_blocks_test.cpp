// Every operation's command block, as the virtual drive received it through the pass-through
// transport, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "drive/read_commands.h"
#include "drive_rig.h"

namespace pelorin::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct BlockCase {
  std::string name;
  std::function<void(CDDrive&)> operation;
  Bytes block;                // the first command the operation sends
  std::uint32_t dataLength;   // the buffer it offers with it
};

void PrintTo(const BlockCase& blockCase, std::ostream* out) { *out << blockCase.name; }

void ReadWith(CDDrive& drive, ReadMethod method) {
  // LBA 00010203h and 0105h frames, so that every byte of both fields is told apart.
  constexpr std::uint32_t kFrames = 0x0105;
  std::vector<std::uint8_t> buffer(kFrames * kFrameBytes);
  drive.SetReadMethod(method);
  drive.ReadFrames(0x00010203, kFrames, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
}

constexpr std::uint32_t kReadBytes = 0x0105 * 2352;

std::vector<BlockCase> Cases() {
  TrackInformation record;
  return {
      {"Eject", [](CDDrive& d) { d.Eject(); }, {0x1B, 0x01, 0, 0, 0x02, 0}, 0},
      {"Load", [](CDDrive& d) { d.Load(); }, {0x1B, 0x01, 0, 0, 0x03, 0}, 0},
      {"Stop", [](CDDrive& d) { d.Stop(); }, {0x1B, 0x01, 0, 0, 0x00, 0}, 0},
      {"Lock", [](CDDrive& d) { d.Lock(); }, {0x1E, 0, 0, 0, 0x01, 0}, 0},
      {"Unlock", [](CDDrive& d) { d.Unlock(); }, {0x1E, 0, 0, 0, 0x00, 0}, 0},
      {"IsReady", [](CDDrive& d) { d.IsReady(); }, {0x00, 0, 0, 0, 0, 0}, 0},
      {"ReZeroDrive", [](CDDrive& d) { d.ReZeroDrive(); }, {0x01, 0, 0, 0, 0, 0}, 0},
      {"Pause", [](CDDrive& d) { d.Pause(); }, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x00, 0}, 0},
      {"Resume", [](CDDrive& d) { d.Resume(); }, {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x01, 0}, 0},
      {"PlayRange", [](CDDrive& d) { d.PlayRange(1000, 5500); },
       {0xA5, 0, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x11, 0x94, 0, 0}, 0},
      {"PlayRangeEndBeforeStart", [](CDDrive& d) { d.PlayRange(5500, 1000); },
       {0xA5, 0, 0x00, 0x00, 0x15, 0x7C, 0xFF, 0xFF, 0xEE, 0x6C, 0, 0}, 0},
      {"PlayTrackTwo", [](CDDrive& d) { d.ReadTableOfContents(); d.PlayTrack(2); },
       {0xA5, 0, 0x00, 0x00, 0x11, 0x94, 0x00, 0x00, 0x11, 0x94, 0, 0}, 0},
      {"SetReadSpeedZero", [](CDDrive& d) { d.SetReadSpeed(0); }, {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 0},
      {"SetReadSpeedOne", [](CDDrive& d) { d.SetReadSpeed(1); }, {0xBB, 0, 0x00, 0xB0, 0x00, 0xB0, 0, 0, 0, 0, 0, 0}, 0},
      {"SetReadSpeedFortyEight", [](CDDrive& d) { d.SetReadSpeed(48); },
       {0xBB, 0, 0x21, 0x18, 0x21, 0x18, 0, 0, 0, 0, 0, 0}, 0},
      // 400 x 176.5 does not fit the field; wrapping would ask for 28x.
      {"SetReadSpeedPastTheField", [](CDDrive& d) { d.SetReadSpeed(400); },
       {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 0},
      {"SetWriteSpeedTwentyFour", [](CDDrive& d) { d.SetWriteSpeed(24); },
       {0xBB, 0, 0x10, 0x8C, 0x10, 0x8C, 0, 0, 0, 0, 0, 0}, 0},
      {"GetStatus", [](CDDrive& d) { std::int16_t t; std::int32_t p; eCDStatus s; d.GetStatus(t, p, s); },
       {0x42, 0x00, 0x40, 0x01, 0, 0, 0, 0x00, 0x10, 0}, 16},
      {"ReadTableOfContents", [](CDDrive& d) { d.ReadTableOfContents(); },
       {0x43, 0x00, 0x00, 0, 0, 0, 0x00, 0x03, 0x24, 0}, 804},
      {"ReadATIPInfo", [](CDDrive& d) { d.ReadATIPInfo(); }, {0x43, 0x02, 0x04, 0, 0, 0, 0, 0x00, 0x20, 0}, 32},
      {"ReadCdTextHeader", [](CDDrive& d) { d.ReadCdText(); }, {0x43, 0x00, 0x05, 0, 0, 0, 0, 0x00, 0x04, 0}, 4},
      {"ReadDiscInfo", [](CDDrive& d) { d.ReadDiscInfo(); }, {0x51, 0, 0, 0, 0, 0, 0, 0x00, 0x86, 0}, 134},
      {"ReadTrackInfoTrack", [record](CDDrive& d) mutable { d.ReadTrackInfo(record, 1, 3); },
       {0x52, 0x01, 0x00, 0x00, 0x00, 0x03, 0, 0x00, 0x24, 0}, 36},
      {"ReadTrackInfoSession", [record](CDDrive& d) mutable { d.ReadTrackInfo(record, 2, 1); },
       {0x52, 0x02, 0x00, 0x00, 0x00, 0x01, 0, 0x00, 0x24, 0}, 36},
      {"ReadTrackInfoNegativeNumber", [record](CDDrive& d) mutable { d.ReadTrackInfo(record, 1, -1); },
       {0x52, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x24, 0}, 36},
      {"GetInquiryData", [](CDDrive& d) { d.GetInquiryData(); }, {0x12, 0, 0x00, 0, 0x24, 0}, 36},
      {"GetDriveCapabilities", [](CDDrive& d) { d.GetDriveCapabilities(); },
       {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0x00, 0xFF, 0}, 255},
      {"ReadMMC1", [](CDDrive& d) { ReadWith(d, cddaReadMMC1); },
       {0xBE, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0x10, 0, 0}, kReadBytes},
      {"ReadMMC2", [](CDDrive& d) { ReadWith(d, cddaReadMMC2); },
       {0xBE, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0xF0, 0, 0}, kReadBytes},
      {"ReadMMC3", [](CDDrive& d) { ReadWith(d, cddaReadMMC3); },
       {0xBE, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0xF8, 0, 0}, kReadBytes},
      {"ReadMMC4", [](CDDrive& d) { ReadWith(d, cddaReadMMC4); },
       {0xBE, 0x04, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0xF8, 0, 0}, kReadBytes},
      {"Read10", [](CDDrive& d) { ReadWith(d, cddaRead10); },
       {0x28, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0}, kReadBytes},
      {"ReadPlex", [](CDDrive& d) { ReadWith(d, cddaReadPlex); },
       {0xD8, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01, 0x05, 0, 0}, kReadBytes},
      {"ReadNEC", [](CDDrive& d) { ReadWith(d, cddaReadNEC); },
       {0xD4, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0}, kReadBytes},
      {"ReadD4", [](CDDrive& d) { ReadWith(d, cddaReadD4); },
       {0xD4, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x01, 0x05, 0, 0}, kReadBytes},
      {"ReadD5", [](CDDrive& d) { ReadWith(d, cddaReadD5); },
       {0xD5, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x05, 0}, kReadBytes},
  };
}

class CommandBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CommandBlockTest, SendsTheBlockByteForByte) {
  DriveRig rig(MakeDevice(AudioDisc()));
  ASSERT_TRUE(rig.Initialized());
  GetParam().operation(rig.Drive());
  auto commands = rig.Commands();
  // PlayTrack is preceded by the table-of-contents read that it plays from.
  if (GetParam().name == "PlayTrackTwo") {
    ASSERT_FALSE(commands.empty());
    commands.erase(commands.begin());
  }
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().Block(), GetParam().block);
  EXPECT_EQ(commands.front().dataLength, GetParam().dataLength);
  EXPECT_FALSE(commands.front().dataOut);
}

INSTANTIATE_TEST_SUITE_P(Operations, CommandBlockTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BlockCase>& param) { return param.param.name; });

// The block length request, as the transport frames it and as the alternate form announces it.
TEST(SectorSizeTest, StrictDriveGetsTheAnnouncedDescriptorAfterTheStandardRequest) {
  emulator::DriveProfile strict;
  strict.acceptsUnannouncedBlockDescriptor = false;
  DriveRig rig(MakeDevice(AudioDisc(), strict));
  ASSERT_TRUE(rig.Initialized());

  EXPECT_TRUE(rig.Drive().SetSectorSize(2352));

  const auto commands = rig.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].Block(), (Bytes{0x55, 0x00, 0, 0, 0, 0, 0, 0x00, 0x10, 0}));
  EXPECT_EQ(commands[0].DataOut(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0x00, 0x09, 0x30}));
  EXPECT_EQ(commands[1].Block(), (Bytes{0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x10, 0}));
  EXPECT_EQ(commands[1].DataOut(), (Bytes{0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x09, 0x30}));
  EXPECT_TRUE(commands[1].dataOut);
  EXPECT_EQ(rig.Device().BlockLength(), 2352u);
}

TEST(SectorSizeTest, SixByteDriveGetsTheSixByteForms) {
  emulator::DriveProfile sixOnly;
  sixOnly.tenByteModeCommands = false;
  sixOnly.acceptsUnannouncedBlockDescriptor = false;
  DriveRig rig(MakeDevice(AudioDisc(), sixOnly));
  ASSERT_TRUE(rig.Initialized());
  ASSERT_EQ(rig.Drive().Address()->TenByteModeCommands, 0u);

  EXPECT_TRUE(rig.Drive().SetSectorSize(2352));

  const auto commands = rig.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].Block(), (Bytes{0x15, 0x00, 0, 0, 0x0C, 0}));
  EXPECT_EQ(commands[1].Block(), (Bytes{0x15, 0x10, 0, 0, 0x0C, 0}));
  EXPECT_EQ(commands[1].DataOut(), (Bytes{0, 0, 0, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x09, 0x30}));
  EXPECT_EQ(rig.Device().BlockLength(), 2352u);
}

TEST(SectorSizeTest, LenientDriveTakesTheStandardRequestAlone) {
  DriveRig rig(MakeDevice(AudioDisc()));
  ASSERT_TRUE(rig.Initialized());
  EXPECT_TRUE(rig.Drive().SetSectorSize(2352));
  EXPECT_EQ(rig.Opcodes(), (std::vector<std::uint8_t>{0x55}));
  EXPECT_EQ(rig.Device().BlockLength(), 2352u);
}

}  // namespace
}  // namespace pelorin::testing
