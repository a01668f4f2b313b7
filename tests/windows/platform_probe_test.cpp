// Runs once under each Windows version that Wine can report: the probe's class, the transport
// chosen for it, and how the pass-through transport would open devices there.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelorin::testing
