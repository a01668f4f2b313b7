// Drive discovery over the platform drive table, through the transport the setting chooses.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "drive/cd_controller.h"
#include "drive_rig.h"
#include "platform/drive_table.h"
#include "support/scoped_env.h"
#include "transport/aspi_library_location.h"
#include "transport/native_transport.h"
#include "transport/transport_rig.h"

namespace pelorin::testing {
namespace {

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::DriveTable::Set({}); }
  void TearDown() override { platform::DriveTable::Reset(); }

  static void Attach(char letter, std::shared_ptr<emulator::VirtualDrive> device) {
    platform::DriveTable::AttachVirtualDevice(letter, std::move(device));
  }

  static std::shared_ptr<emulator::VirtualDrive> FailingInquiry() {
    emulator::FaultPlan faults;
    faults.failingCommands.push_back({.opcode = 0x12, .sense = {0x04, 0x3E, 0x01}});
    return MakeDevice(AudioDisc(), {}, faults);
  }

  ScopedEnv passThrough_{kTransportSetting, std::nullopt};
  TemporaryLog log_;
};

TEST_F(ControllerTest, DriveFailingItsInquiryIsLeftOutAndTheLogTellsWhy) {
  Attach('D', FailingInquiry());
  Attach('F', MakeDevice(AudioDisc()));
  CDController controller;
  controller.EnableLogging(1);

  ASSERT_TRUE(controller.Initialize(&log_.Writer()));

  ASSERT_EQ(controller.GetDriveCount(), 1);
  ASSERT_NE(controller.GetDrive(0), nullptr);
  EXPECT_EQ(controller.GetDrive(0)->GetLetter(), 'F');
  EXPECT_EQ(controller.GetDrive(1), nullptr);
  EXPECT_EQ(WithoutThreadIds(log_.Text()), GoldenText("discovery_with_failed_inquiry.log"));
}

TEST_F(ControllerTest, ListFollowsTheLettersNotTheOrderOfAttachment) {
  Attach('Q', MakeDevice(AudioDisc()));
  Attach('E', MakeDevice(AudioDisc()));
  Attach('Z', MakeDevice(nullptr));
  Attach('A', MakeDevice(AudioDisc()));
  CDController controller;
  ASSERT_TRUE(controller.Initialize(&log_.Writer()));

  ASSERT_EQ(controller.GetDriveCount(), 4);
  std::string letters;
  for (std::int16_t index = 0; index < controller.GetDriveCount(); ++index) letters += controller.GetDrive(index)->GetLetter();
  EXPECT_EQ(letters, "AEQZ");
  EXPECT_TRUE(controller.IsCDDrive(4));    // E
  EXPECT_FALSE(controller.IsCDDrive(5));   // F
  EXPECT_FALSE(controller.IsCDDrive(26));  // past Z
  EXPECT_FALSE(controller.IsCDDrive(-1));
}

TEST_F(ControllerTest, NoCdLetterGivesAnEmptyListAndSuccess) {
  CDController controller;
  EXPECT_TRUE(controller.Initialize(&log_.Writer()));
  EXPECT_EQ(controller.GetDriveCount(), 0);
  for (const std::int16_t index : {std::int16_t{-1}, std::int16_t{0}, std::int16_t{32767}}) {
    EXPECT_EQ(controller.GetDrive(index), nullptr) << index;
  }
}

TEST_F(ControllerTest, WithLoggingOffNothingIsWritten) {
  Attach('D', FailingInquiry());
  Attach('E', MakeDevice(AudioDisc()));
  CDController controller;
  controller.EnableLogging(0);
  ASSERT_TRUE(controller.Initialize(&log_.Writer()));
  EXPECT_EQ(controller.GetDriveCount(), 1);
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(ControllerTest, DriveWithoutCapabilityPageIsStillListed) {
  emulator::DriveProfile profile;
  profile.tenByteModeCommands = false;
  profile.sixByteModeCommands = false;
  Attach('D', MakeDevice(AudioDisc(), profile));
  CDController controller;
  ASSERT_TRUE(controller.Initialize(&log_.Writer()));
  ASSERT_EQ(controller.GetDriveCount(), 1);
  EXPECT_FALSE(controller.GetDrive(0)->HasCapabilityInfo());
  EXPECT_EQ(controller.GetDrive(0)->GetMaxReadSpeed(), 0);
}

TEST_F(ControllerTest, WithoutALogNothingHappens) {
  Attach('D', MakeDevice(AudioDisc()));
  CDController controller;
  EXPECT_FALSE(controller.Initialize(nullptr));
  EXPECT_EQ(controller.GetDriveCount(), 0);
}

TEST_F(ControllerTest, SecondInitializeKeepsTheFirstList) {
  Attach('D', MakeDevice(AudioDisc()));
  CDController controller;
  ASSERT_TRUE(controller.Initialize(&log_.Writer()));
  CDDrive* first = controller.GetDrive(0);
  Attach('E', MakeDevice(AudioDisc()));
  EXPECT_TRUE(controller.Initialize(&log_.Writer()));
  EXPECT_EQ(controller.GetDriveCount(), 1);
  EXPECT_EQ(controller.GetDrive(0), first);
}

#ifndef _WIN32
// On Windows the platform's class chooses the transport; the setting is the native build's.
struct UnusableCase {
  std::string name;
  std::string transport;
  std::string aspiLibrary;
};

void PrintTo(const UnusableCase& unusable, std::ostream* out) { *out << unusable.name; }

class UnusableTransportTest : public ControllerTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableTransportTest, FailsWithNoDrives) {
  ScopedEnv transport(kTransportSetting, GetParam().transport);
  ScopedEnv library(kAspiLibrarySetting, GetParam().aspiLibrary);
  Attach('D', MakeDevice(AudioDisc()));
  CDController controller;
  controller.EnableLogging(1);

  EXPECT_FALSE(controller.Initialize(&log_.Writer()));

  EXPECT_EQ(controller.GetDriveCount(), 0);
  const std::string text = log_.Text();
  EXPECT_NE(text.find("CDController Initialize Bus Failed.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Drive Found"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnusableTransportTest,
    ::testing::Values(UnusableCase{"UnknownTransport", "carrier-pigeon", ""},
                      UnusableCase{"AspiLibraryMissing", "aspi", "/nonexistent/pelorin/WNASPI32.DLL"}),
    [](const ::testing::TestParamInfo<UnusableCase>& param) { return param.param.name; });

TEST_F(ControllerTest, AspiSettingReachesTheDrivesThroughTheAspiLibrary) {
  auto device = MakeDevice(AudioDisc());
  EmulatedAspiLibrary::Instance().SetupOne(device, aspi_emulation::Completion::AtOnce);
  Attach(kRigLetter, device);
  ScopedEnv transport(kTransportSetting, std::string("aspi"));
  ScopedEnv library(kAspiLibrarySetting, std::string(EmulatedAspiLibrary::Path()));
  CDController controller;

  ASSERT_TRUE(controller.Initialize(&log_.Writer()));

  ASSERT_EQ(controller.GetDriveCount(), 1);
  EXPECT_EQ(controller.GetDrive(0)->GetVendor(), "PELORIN ");
  EXPECT_FALSE(EmulatedAspiLibrary::Instance().ExecuteRequests().empty());
}
#endif

}  // namespace
}  // namespace pelorin::testing
