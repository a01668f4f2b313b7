// Identity and capabilities as drives report them, including drives that refuse one or both
// forms of MODE SENSE.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "drive/capability_page.h"
#include "drive_rig.h"
#include "transport/transport_rig.h"

namespace pelorin::testing {
namespace {

using Opcodes = std::vector<std::uint8_t>;

std::set<std::int32_t> CapabilitiesReported(CDDrive& drive) {
  std::set<std::int32_t> members;
  for (std::int32_t member = -1; member <= 36; ++member) {
    if (drive.GetDriveCapability(member)) members.insert(member);
  }
  return members;
}

TEST(CapabilitiesTest, DriveRefusingTenByteModeSenseIsReadWithTheSixByteForm) {
  emulator::DriveProfile profile;
  profile.tenByteModeCommands = false;
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), profile), &log.Writer());

  ASSERT_TRUE(rig.Initialized());
  EXPECT_TRUE(rig.Drive().HasCapabilityInfo());
  EXPECT_EQ(rig.Drive().Address()->TenByteModeCommands, 0u);
  EXPECT_EQ(rig.Drive().GetMaxReadSpeed(), 40);
  // The failure block of the 10-byte form comes before the dump of the page the 6-byte form read.
  EXPECT_EQ(WithoutThreadIds(log.Text()), GoldenText("six_byte_capabilities.log"));
}

TEST(CapabilitiesTest, EveryReadStartsWithTheTenByteForm) {
  emulator::DriveProfile profile;
  profile.tenByteModeCommands = false;
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());

  EXPECT_EQ(rig.Drive().GetDriveMechanismType(), mTray);
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x5A, 0x1A}));
}

TEST(CapabilitiesTest, DriveRefusingBothFormsStaysUsableWithoutCapabilities) {
  emulator::DriveProfile profile;
  profile.tenByteModeCommands = false;
  profile.sixByteModeCommands = false;
  profile.bufferSizeKB = 512;
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), profile), &log.Writer());

  ASSERT_TRUE(rig.Initialized());
  EXPECT_FALSE(rig.Drive().HasCapabilityInfo());
  EXPECT_TRUE(CapabilitiesReported(rig.Drive()).empty());
  EXPECT_EQ(rig.Drive().GetMaxReadSpeed(), 0);
  EXPECT_EQ(rig.Drive().GetCurrentReadSpeed(), 0);
  EXPECT_EQ(rig.Drive().GetBufferSize(), 0);
  // A cleared page would read as a caddy; without a page the mechanism is not known.
  EXPECT_EQ(rig.Drive().GetDriveMechanismType(), mUnknown);
  const std::string text = log.Text();
  EXPECT_NE(text.find("Sense Drive Capabilities 10 Failed."), std::string::npos);
  EXPECT_NE(text.find("Sense Drive Capabilities 6 Failed."), std::string::npos);
  EXPECT_EQ(text.find("Drive Capabilities D:"), std::string::npos);
}

struct BitCase {
  std::string name;
  std::size_t byte;   // page byte, 2 to 7
  std::uint8_t value;
  std::set<std::int32_t> members;
};

void PrintTo(const BitCase& bitCase, std::ostream* out) { *out << bitCase.name; }

class CapabilityBitTest : public ::testing::TestWithParam<BitCase> {};

TEST_P(CapabilityBitTest, ReportsExactlyTheMembersOfTheSetBits) {
  emulator::DriveProfile profile;
  profile.capabilities.fill(0);
  profile.mechanism = emulator::Mechanism::Caddy;
  profile.capabilities[GetParam().byte - 2] = GetParam().value;
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());
  EXPECT_EQ(CapabilitiesReported(rig.Drive()), GetParam().members);
}

INSTANTIATE_TEST_SUITE_P(
    PageBits, CapabilityBitTest,
    ::testing::Values(BitCase{"NoBits", 2, 0x00, {}},
                      BitCase{"CdrAndDvdRam", 2, 0x21, {ReadsCDR, ReadsDVDRam}},
                      BitCase{"DvdrWriteSkipsBitThree", 3, 0x18, {WriteDVDR}},
                      BitCase{"CdWrites", 3, 0x07, {WritesCDR, WritesCDRW, WritesTest}},
                      BitCase{"UnderrunFlagIsNoMember", 4, 0x81, {PlaysAudio}},
                      BitCase{"CddaCommands", 5, 0x01, {UsesCDDACmd}},
                      BitCase{"BarCode", 5, 0x80, {ReadsBarCode}},
                      BitCase{"EjectAndJumper", 6, 0x0C, {PreventAllowJumper, EjectSupported}},
                      BitCase{"LeadInAndVolume", 7, 0x21, {SupportsSeprateVolume, ReadsPWLeadIn}},
                      BitCase{"TopBitsOfByteSevenAreNoMembers", 7, 0xC0, {}}),
    [](const ::testing::TestParamInfo<BitCase>& param) { return param.param.name; });

TEST(CapabilitiesTest, TrayDriveWithLockAndEject) {
  DriveRig rig(MakeDevice(AudioDisc()));  // byte 6 is 29h: tray, eject, lock
  ASSERT_TRUE(rig.Initialized());
  EXPECT_EQ(rig.Drive().GetDriveMechanismType(), mTray);
  EXPECT_TRUE(rig.Drive().GetDriveCapability(LockSupported));
  EXPECT_TRUE(rig.Drive().GetDriveCapability(EjectSupported));
  EXPECT_FALSE(rig.Drive().GetDriveCapability(LockState));
  // The page is read again for the mechanism, so the lock state follows the tray.
  ASSERT_TRUE(rig.Drive().Lock());
  rig.Drive().GetDriveMechanismType();
  EXPECT_TRUE(rig.Drive().GetDriveCapability(LockState));
}

TEST(CapabilitiesTest, MechanismCodesMapToTheirNames) {
  const std::vector<std::pair<emulator::Mechanism, eCDMech>> mechanisms = {
      {emulator::Mechanism::Caddy, mCaddy},           {emulator::Mechanism::Tray, mTray},
      {emulator::Mechanism::Popup, mPopup},           {emulator::Mechanism::TopChanger, mTopChanger},
      {emulator::Mechanism::Magazine, mMagazine},
  };
  for (const auto& [mechanism, expected] : mechanisms) {
    emulator::DriveProfile profile;
    profile.mechanism = mechanism;
    DriveRig rig(MakeDevice(AudioDisc(), profile));
    EXPECT_EQ(rig.Drive().GetDriveMechanismType(), expected) << static_cast<int>(mechanism);
  }
  // Codes that no drive profile can carry: 3, 6 and 7.
  for (const int code : {3, 6, 7}) {
    CapabilityPage page;
    page.bytes[6] = static_cast<std::uint8_t>(code << 5);
    EXPECT_EQ(MechanismOfPage(page), mUnknown) << code;
  }
}

struct SpeedCase {
  std::uint16_t maxReadKBps;
  std::int16_t maxReadMultiple;
};

class SpeedConversionTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedConversionTest, ReportsTheMultipleOfSingleSpeed) {
  emulator::DriveProfile profile;
  profile.maxReadSpeedKBps = GetParam().maxReadKBps;
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());
  EXPECT_EQ(rig.Drive().GetMaxReadSpeed(), GetParam().maxReadMultiple);
}

INSTANTIATE_TEST_SUITE_P(PageSpeeds, SpeedConversionTest,
                         ::testing::Values(SpeedCase{7056, 40}, SpeedCase{2756, 15}, SpeedCase{176, 1},
                                           SpeedCase{175, 0}));

TEST(CapabilitiesTest, SpeedChangeRereadsThePage) {
  emulator::DriveProfile profile;
  profile.maxWriteSpeedKBps = 1412;
  profile.bufferSizeKB = 2048;
  profile.capabilities[2] |= 0x80;  // buffer underrun protection
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());
  EXPECT_EQ(rig.Drive().GetBufferSize(), 2048);
  EXPECT_EQ(rig.Drive().GetMaxWriteSpeed(), 8);
  EXPECT_TRUE(rig.Drive().IsUnderrunFree());

  ASSERT_TRUE(rig.Drive().SetReadSpeed(4));
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0xBB, 0x5A}));
  EXPECT_EQ(rig.Drive().GetCurrentReadSpeed(), 4);
}

TEST(InquiryTest, TextsKeepTheirPaddingBlanks) {
  emulator::DriveProfile profile;
  profile.vendor = "ABCD";
  profile.product = "DISC ROM";
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());
  EXPECT_EQ(rig.Drive().GetVendor(), "ABCD    ");
  EXPECT_EQ(rig.Drive().GetProduct(), "DISC ROM        ");
  EXPECT_EQ(rig.Drive().GetLetter(), 'D');
}

TEST(InquiryTest, FailedInquiryFailsInitialisationWithTheSense) {
  emulator::FaultPlan faults;
  faults.failingCommands.push_back({.opcode = 0x12, .sense = {0x04, 0x3E, 0x01}});
  DriveRig rig(MakeDevice(AudioDisc(), {}, faults));
  EXPECT_FALSE(rig.Initialized());
  EXPECT_EQ(rig.Drive().GetVendor(), "");
  EXPECT_EQ(rig.Drive().MapSenseToError(rig.Drive().GetSenseTriple()), cdLogicalUnitFailure);
}

}  // namespace
}  // namespace pelorin::testing
