// How the native build picks its transport, and that either pick reaches a device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/drive_table.h"
#include "scripted_device.h"
#include "support/scoped_env.h"
#include "transport/native_transport.h"
#include "transport/pass_through_transport.h"
#include "transport_rig.h"

namespace pelorin::testing {
namespace {

struct SettingCase {
  // A null pointer stands for a variable that isn't set; it must give the same answer as an empty
  // one.
  const char* setting;
  TransportKind expected;
};

TEST(NativeTransport, FollowsTheSetting) {
  const SettingCase cases[] = {
      {nullptr, TransportKind::PassThrough}, {"", TransportKind::PassThrough},
      {"passthrough", TransportKind::PassThrough}, {"aspi", TransportKind::Aspi},
      // A mistyped setting finds no drives rather than quietly running the other transport.
      {"ASPI", TransportKind::None}, {"spti", TransportKind::None},
  };
  for (const auto& c : cases) {
    // The message swaps null for a text, because a null character pointer must not be streamed.
    EXPECT_EQ(NativeTransportKind(c.setting), c.expected) << (c.setting == nullptr ? "(unset)" : c.setting);
  }
  EXPECT_EQ(CreateNativeTransport(TransportKind::None), nullptr);
}

TEST(NativeTransport, EitherChoiceReachesTheDrive) {
  auto device = std::make_shared<ScriptedDevice>();
  platform::DriveTable::AttachVirtualDevice(kRigLetter, device);
  // The same device now sits behind the drive table and behind the emulated ASPI library, so
  // whichever transport is picked, its command is recorded in one place.
  EmulatedAspiLibrary::Instance().SetupOne(device, aspi_emulation::Completion::Later);
  for (const char* setting : {"passthrough", "aspi"}) {
    // Lasts for one pass of the loop; the call without an argument has to pick up the setting made
    // here.
    const ScopedEnv chosen(kTransportSetting, std::string(setting));
    auto transport = CreateNativeTransport(NativeTransportKind());
    ASSERT_NE(transport, nullptr);
    // Only "passthrough" starts with p, so the cast must succeed in the first pass and fail in the
    // second.
    EXPECT_EQ(dynamic_cast<PassThroughTransport*>(transport.get()) != nullptr, setting[0] == 'p');
    LogWriter log;
    DeviceAddress drive;
    ASSERT_TRUE(transport->InitializeBus(&log)) << setting;
    ASSERT_TRUE(transport->SetDriveParameters(kRigLetter, &drive));
    const std::uint8_t cdb[6] = {0x00};
    EXPECT_TRUE(transport->ExecuteCommand(cdb, &drive, 6, nullptr, 0, 0, nullptr, 30));
  }
  // One command from each pass.
  EXPECT_EQ(device->Commands().size(), 2u);
  platform::DriveTable::Reset();
}

}  // namespace
}  // namespace pelorin::testing
