// Runs once under each Windows version that Wine can report: the probe's class, the transport
// chosen for it, how the pass-through transport would open devices there, and what the drive
// manager's log says of the class.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "drive/cd_controller.h"
#include "support/file_contents.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include "platform/os_version.h"
#include "reported_system.h"
#include "transport/log_writer.h"
#include "transport/pass_through_transport.h"
#include "transport/platform_probe.h"

namespace pelorin::testing {
namespace {

class ReportedWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(system_, nullptr) << kWineVersionSetting << " names no version that these tests know";
  }
  const ReportedSystem* system_ = ReportedSystemOfThisCopy();
};

TEST_F(ReportedWindows, IsClassifiedAndGetsItsTransport) {
  // The raw answer first: a version setting that did not reach this program must not pass.
  const platform::OsVersionAnswer answer = platform::QueryOsVersion();
  ASSERT_TRUE(answer.extendedQuerySucceeded || answer.plainQuerySucceeded);
  EXPECT_EQ(answer.platformId, system_->platformId);
  EXPECT_EQ(answer.majorVersion, system_->majorVersion);
  EXPECT_EQ(answer.minorVersion, system_->minorVersion);

  const OsClass osClass = PlatformProbe().GetOsClass();
  EXPECT_EQ(osClass, system_->osClass);
  EXPECT_EQ(SelectTransport(osClass), system_->transport);
}

TEST_F(ReportedWindows, PassThroughOpensDevicesAsTheSystemAllows) {
  LogWriter log;
  PassThroughTransport transport;
  EXPECT_EQ(transport.InitializeBus(&log), system_->passThroughAccess != 0);
  EXPECT_EQ(transport.DesiredAccess(), system_->passThroughAccess);
  EXPECT_EQ(transport.ShareMode(), system_->passThroughShare);
}

TEST_F(ReportedWindows, TheDriveManagersLogNamesOnlyTheLaterSystemsClass) {
  const ScopedEnv drives("PELORIN_DRIVES", std::nullopt);
  TempDir folder;
  const std::string path = folder.File("manager.log");
  LogWriter log;
  ASSERT_TRUE(log.Open(path));
  {
    CDController manager;
    manager.EnableLogging(1);
    EXPECT_EQ(manager.Initialize(&log), system_->transport != TransportKind::None);
  }
  log.Close();
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  const std::string text(bytes.begin(), bytes.end());
  if (system_->osClass == OsClass::WindowsVista) {
    // No drive on this system: the class's line is the whole log (a text file, so CR LF).
    EXPECT_EQ(text, "CDController Platform - Windows Vista or later, Pass-Through.\r\n");
  } else {
    EXPECT_EQ(text.find("Platform"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace pelorin::testing
