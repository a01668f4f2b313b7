// The mode-page operations shared by every transport, checked byte for byte through both
// real transports against the same recording device.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/drive_table.h"
#include "scripted_device.h"
#include "transport/aspi_transport.h"
#include "transport/pass_through_transport.h"
#include "transport_rig.h"

namespace pelorin::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Eighteen bytes of fixed-format sense: key 0x05 (illegal request) in byte 2 and additional sense
// code 0x24 in byte 12. The tests look for the first 14 bytes in the caller's buffer, so both
// values fall inside the part that is handed back.
const Bytes kIllegalRequestSense = {0x70, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x24, 0x00,
                                    0x00, 0x00, 0x00, 0x00};

// Each TEST_P body runs once per RigKind, so an expectation written here has to hold for both
// transports without a branch on the kind.
class ModeOperationsTest : public ::testing::TestWithParam<RigKind> {
 protected:
  // The caller keeps its own share of the device, so it can read Commands() after the transport
  // has run. A rig that isn't ready is reported here, but the test still goes on with it.
  std::unique_ptr<TransportRig> Rig(const std::shared_ptr<ScriptedDevice>& device) {
    auto rig = std::make_unique<TransportRig>(GetParam(), device);
    EXPECT_TRUE(rig->Ready());
    return rig;
  }
};

struct ModeSenseCase {
  // Copied into TenByteModeCommands. The value 1 selects the 10-byte commands.
  std::uint32_t tenByte;
  std::uint8_t pageCode;
  Bytes expectedCdb;
};

TEST_P(ModeOperationsTest, ModeSenseSendsTheFormThatTheDriveTakes) {
  // The 10-byte command is 0x5A with its allocation length in bytes 7 and 8; the 6-byte one is
  // 0x1A with the length in byte 4. Both carry 0x08 in byte 1, which asks the drive to leave out
  // block descriptors, so the page follows the header directly.
  const ModeSenseCase cases[] = {
      {1, 0x2A, {0x5A, 0x08, 0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},
      {0, 0x2A, {0x1A, 0x08, 0x2A, 0x00, 0xFF, 0x00}},
      // Page control in the top bits travels unchanged.
      {1, 0x6A, {0x5A, 0x08, 0x6A, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},
      // Any value other than 1 means the 6-byte forms.
      {2, 0x01, {0x1A, 0x08, 0x01, 0x00, 0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    // A fresh device for each case keeps the recorded list at exactly one command.
    auto device = std::make_shared<ScriptedDevice>();
    auto rig = Rig(device);
    rig->Drive().TenByteModeCommands = c.tenByte;
    std::array<std::uint8_t, 26> page{};
    std::uint8_t pageLength = 0;
    ASSERT_TRUE(rig->Transport().ModeSense(&rig->Drive(), c.pageCode, page.data(), 26, &pageLength, nullptr));
    const auto commands = device->Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].cdb, c.expectedCdb) << "TenByteModeCommands " << c.tenByte;
    EXPECT_FALSE(commands[0].dataOut);
    // The caller wants 26 bytes, yet the drive is asked for 255. The reply therefore can't land in
    // the caller's buffer directly; the wanted part is copied from behind the header.
    EXPECT_EQ(commands[0].dataLength, 255u);
  }
}

struct ModeReplyCase {
  std::uint32_t tenByte;
  Bytes reply;
  // Serves both as the length asked for and as the size of the caller's buffer.
  std::uint8_t pageBytes;
  Bytes expectedPage;
  std::uint8_t expectedLength;
};

TEST_P(ModeOperationsTest, ModeSenseTakesThePageFromBehindTheHeader) {
  // The expected length is the mode data length less the header bytes that follow the length
  // field: 6 in the 10-byte form, 3 in the 6-byte form. So 0x0B gives 11 - 3 = 8 and 0x0A gives 10
  // - 6 = 4. Below the header, 3 - 6 wraps to 0xFD and 1 - 3 to 0xFE.
  const ModeReplyCase cases[] = {
      // Mode data length 0x0E: header rest 6, page 8 bytes.
      {1, {0x00, 0x0E, 0, 0, 0, 0, 0, 0, 0x2A, 0x06, 1, 2, 3, 4, 5, 6}, 8, {0x2A, 0x06, 1, 2, 3, 4, 5, 6}, 8},
      {0, {0x0B, 0, 0, 0, 0x2A, 0x06, 1, 2, 3, 4, 5, 6}, 8, {0x2A, 0x06, 1, 2, 3, 4, 5, 6}, 8},
      // A drive that sends less than asked: the rest of the page reads as zero.
      {1, {0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0x2A, 0x02, 7, 8}, 6, {0x2A, 0x02, 7, 8, 0, 0}, 4},
      // A mode data length below the header wraps round as an 8-bit value.
      {1, {0x00, 0x03, 0, 0, 0, 0, 0, 0}, 4, {0, 0, 0, 0}, 0xFD},
      {0, {0x01, 0, 0, 0}, 2, {0, 0}, 0xFE},
  };
  for (const auto& c : cases) {
    auto device = std::make_shared<ScriptedDevice>(ScriptedReply{c.reply, platform::kScsiStatusGood, {}});
    auto rig = Rig(device);
    rig->Drive().TenByteModeCommands = c.tenByte;
    // The 0xEE fill shows that the transport itself writes the zeros behind a short page; a buffer
    // that started at zero would pass without that.
    Bytes page(c.pageBytes, 0xEE);
    std::uint8_t pageLength = 0x55;
    std::array<std::uint8_t, 16> sense;
    sense.fill(0xEE);
    ASSERT_TRUE(rig->Transport().ModeSense(&rig->Drive(), 0x2A, page.data(), c.pageBytes, &pageLength, sense.data()));
    EXPECT_EQ(page, c.expectedPage);
    EXPECT_EQ(pageLength, c.expectedLength);
    // A good command still hands back its (zero) sense bytes, and only 14 of them.
    EXPECT_EQ(Bytes(sense.begin(), sense.end()), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE}));
  }
}

TEST_P(ModeOperationsTest, FailedModeSenseReturnsTheDrivesSenseAndAZeroedPage) {
  // The reply holds page bytes as well as a failing status, so a zeroed page below means the data
  // of a failed command is withheld.
  auto device = std::make_shared<ScriptedDevice>(
      ScriptedReply{{0x00, 0x0E, 0, 0, 0, 0, 0, 0, 0x2A}, platform::kScsiStatusCheckCondition, kIllegalRequestSense});
  auto rig = Rig(device);
  Bytes page(26, 0xEE);
  std::array<std::uint8_t, 16> sense{};
  std::uint8_t pageLength = 0x55;
  EXPECT_FALSE(rig->Transport().ModeSense(&rig->Drive(), 0x2A, page.data(), 26, &pageLength, sense.data()));
  EXPECT_EQ(page, Bytes(26, 0));
  // The length is written on success only; after a failure the caller still has its old value.
  EXPECT_EQ(pageLength, 0x55);
  EXPECT_EQ(Bytes(sense.begin(), sense.begin() + 14), Bytes(kIllegalRequestSense.begin(), kIllegalRequestSense.begin() + 14));
  EXPECT_EQ(sense[14], 0);
  EXPECT_EQ(sense[15], 0);
}

struct ModeSelectCase {
  std::uint32_t tenByte;
  bool pageFormat;
  Bytes expectedCdb;
  std::size_t headerBytes;
};

TEST_P(ModeOperationsTest, ModeSelectSendsTheDataBehindAZeroHeader) {
  const Bytes data = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x30};
  // The parameter list length counts header and data together: 4 + 8 = 0x0C in byte 4 of the
  // 6-byte form, 8 + 8 = 0x10 in byte 8 of the 10-byte form. The page-format variant differs only
  // by 0x10 in byte 1.
  const ModeSelectCase cases[] = {
      {0, false, {0x15, 0x00, 0x00, 0x00, 0x0C, 0x00}, 4},
      {1, false, {0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}, 8},
      {0, true, {0x15, 0x10, 0x00, 0x00, 0x0C, 0x00}, 4},
      {1, true, {0x55, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}, 8},
  };
  for (const auto& c : cases) {
    auto device = std::make_shared<ScriptedDevice>();
    auto rig = Rig(device);
    rig->Drive().TenByteModeCommands = c.tenByte;
    AspiTransport& transport = rig->Transport();
    // The page code 0x2A given to the page-format call shows up neither in the expected command
    // nor in the expected data.
    const bool good = c.pageFormat ? transport.ModeSelectPageFormat(&rig->Drive(), 0x2A, data.data(), 8, nullptr)
                                   : transport.ModeSelect(&rig->Drive(), data.data(), 8, nullptr);
    ASSERT_TRUE(good);
    const auto commands = device->Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].cdb, c.expectedCdb);
    EXPECT_TRUE(commands[0].dataOut);
    Bytes expectedList(c.headerBytes, 0);
    expectedList.insert(expectedList.end(), data.begin(), data.end());
    EXPECT_EQ(commands[0].dataSent, expectedList);
  }
}

TEST_P(ModeOperationsTest, FailedModeSelectReturnsTheDrivesSense) {
  auto device =
      std::make_shared<ScriptedDevice>(ScriptedReply{{}, platform::kScsiStatusCheckCondition, kIllegalRequestSense});
  auto rig = Rig(device);
  const Bytes data(8, 0);
  std::array<std::uint8_t, 16> sense{};
  EXPECT_FALSE(rig->Transport().ModeSelect(&rig->Drive(), data.data(), 8, sense.data()));
  EXPECT_EQ(sense[2], 0x05);
  // Byte 2 holds the sense key and byte 12 the additional sense code.
  EXPECT_EQ(sense[12], 0x24);
}

TEST_P(ModeOperationsTest, PagesLongerThanTheReplyAreRefusedUnsent) {
  auto device = std::make_shared<ScriptedDevice>();
  auto rig = Rig(device);
  Bytes buffer(255, 0);
  std::uint8_t pageLength = 0;
  // Header and page must fit in 255 bytes. With the 8-byte header the longest page is 247, so 248
  // is refused; with the 4-byte header it is 251, so 252 is refused.
  rig->Drive().TenByteModeCommands = 1;
  EXPECT_FALSE(rig->Transport().ModeSense(&rig->Drive(), 0x2A, buffer.data(), 248, &pageLength, nullptr));
  EXPECT_FALSE(rig->Transport().ModeSelect(&rig->Drive(), buffer.data(), 248, nullptr));
  rig->Drive().TenByteModeCommands = 0;
  EXPECT_FALSE(rig->Transport().ModeSense(&rig->Drive(), 0x2A, buffer.data(), 252, &pageLength, nullptr));
  EXPECT_FALSE(rig->Transport().ModeSelectPageFormat(&rig->Drive(), 0x2A, buffer.data(), 252, nullptr));
  // Has to come before the two calls that fit, since those do reach the device.
  EXPECT_TRUE(device->Commands().empty());
  // The longest pages that fit still go out.
  EXPECT_TRUE(rig->Transport().ModeSense(&rig->Drive(), 0x2A, buffer.data(), 251, &pageLength, nullptr));
  EXPECT_TRUE(rig->Transport().ModeSelect(&rig->Drive(), buffer.data(), 251, nullptr));
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ModeOperationsTest, ::testing::Values(RigKind::PassThrough, RigKind::Aspi),
                         [](const ::testing::TestParamInfo<RigKind>& kind) { return RigKindName(kind.param); });

// A transport whose InitializeBus never ran, or failed, sends nothing: the command gets no
// sense at all, the mode operations hand back their own zeroed sense.
TEST(UninitialisedTransport, SendsNothingAndAnswersFalse) {
  auto device = std::make_shared<ScriptedDevice>();
  // The device is attached and reachable, so an empty command list at the end shows that the
  // transports held the commands back.
  platform::DriveTable::AttachVirtualDevice(kRigLetter, device);
  LogWriter log;
  PassThroughTransport neverInitialised(OsClass::Windows2000);
  PassThroughTransport failedInitialise(OsClass::Windows98);
  AspiTransport aspiNeverInitialised;
  // The pass-through transport refuses this system class, which gives the case of an
  // initialisation that ran and failed.
  ASSERT_FALSE(failedInitialise.InitializeBus(&log));
  AspiTransport* transports[] = {&neverInitialised, &failedInitialise, &aspiNeverInitialised};
  for (AspiTransport* transport : transports) {
    DeviceAddress drive;
    drive.DriveLetter = kRigLetter;
    const std::uint8_t cdb[6] = {0x00};  // TEST UNIT READY
    std::array<std::uint8_t, 16> sense;
    sense.fill(0xEE);
    EXPECT_FALSE(transport->ExecuteCommand(cdb, &drive, 6, nullptr, 0, 0, sense.data(), 30));
    EXPECT_EQ(Bytes(sense.begin(), sense.end()), Bytes(16, 0xEE));

    const Bytes zeroedSense = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE, 0xEE};
    std::uint8_t page[26];
    std::uint8_t pageLength = 0;
    EXPECT_FALSE(transport->ModeSense(&drive, 0x2A, page, 26, &pageLength, sense.data()));
    EXPECT_EQ(Bytes(sense.begin(), sense.end()), zeroedSense);
    // Without the refill, the zeros left by ModeSense would hide whether ModeSelect writes its
    // own.
    sense.fill(0xEE);
    const std::uint8_t data[8] = {};
    EXPECT_FALSE(transport->ModeSelect(&drive, data, 8, sense.data()));
    EXPECT_EQ(Bytes(sense.begin(), sense.end()), zeroedSense);
  }
  EXPECT_TRUE(device->Commands().empty());
  platform::DriveTable::Reset();
}

TEST(ClearCommandBlock, ClearsExactlySixteenBytes) {
  AspiTransport transport;
  // Two bytes beyond the 16 act as guards against clearing too far.
  std::array<std::uint8_t, 18> block;
  block.fill(0xEE);
  transport.ClearCommandBlock(block.data());
  Bytes expected(16, 0);
  expected.push_back(0xEE);
  expected.push_back(0xEE);
  EXPECT_EQ(Bytes(block.begin(), block.end()), expected);
}

}  // namespace
}  // namespace pelorin::testing
