// The emulated ASPI library without a setup call, as a host program meets it natively: the
// drive table's virtual drives, reached through the ASPI transport. Its own program, so that
// the library is first loaded here, after the drive table's setting is in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "emulated_aspi_path.h"
#include "support/scoped_env.h"
#include "transport/aspi_library_location.h"
#include "transport/aspi_transport.h"
#include "transport/log_writer.h"

namespace pelorin {
namespace {

TEST(EmulatedAspiDefaultLayout, OffersTheVirtualDrivesOfTheDriveTable) {
  const testing::ScopedEnv drives("PELORIN_DRIVES", "D=/dev/pelorin-no-such-device,V=virtual:sample");
  const testing::ScopedEnv library(kAspiLibrarySetting, testing::EmulatedAspiLibraryPath());
  LogWriter log;
  AspiTransport transport;
  ASSERT_TRUE(transport.InitializeBus(&log));
  DeviceAddress drive;
  EXPECT_FALSE(transport.SetDriveParameters('D', &drive));
  ASSERT_TRUE(transport.SetDriveParameters('V', &drive));
  EXPECT_EQ(drive.HostAdapter, 0);
  EXPECT_EQ(drive.Target, 0);
  EXPECT_EQ(drive.Lun, 0);

  const std::uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
  char data[36] = {};
  ASSERT_TRUE(transport.ExecuteCommand(inquiry, &drive, 6, data, 36, 0, nullptr, 30));
  EXPECT_EQ(data[0] & 0x1F, 0x05);  // an optical drive
  EXPECT_EQ(std::string(data + 8, 8), "PELORIN ");
}

}  // namespace
}  // namespace pelorin
