// The ASPI transport against the emulated ASPI library: loading by full path, the address
// search and its log lines, the execute request it builds, and how it waits for completion.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "scripted_device.h"
#include "support/scoped_env.h"
#include "transport/aspi_library_location.h"
#include "transport/aspi_transport.h"
#include "transport_rig.h"

namespace pelorin::testing {
namespace {

using aspi_emulation::Completion;
using Bytes = std::vector<std::uint8_t>;

const std::string kSeparator = std::string(55, '-') + "\n";

struct CandidateCase {
  const char* setting;
  std::string systemDirectory;
  std::string programDirectory;
  std::vector<std::string> expected;
};

TEST(AspiLibraryLocation, OnlyFullPathsAreTried) {
  const CandidateCase cases[] = {
      {nullptr, "/usr/lib", "/opt/host", {"/usr/lib/WNASPI32.DLL", "/opt/host/WNASPI32.DLL"}},
      {"", "C:\\WINDOWS\\SYSTEM", "C:\\Host\\", {"C:\\WINDOWS\\SYSTEM\\WNASPI32.DLL", "C:\\Host\\WNASPI32.DLL"}},
      // An unknown folder is skipped, never turned into a bare name.
      {nullptr, "", "/opt/host", {"/opt/host/WNASPI32.DLL"}},
      {nullptr, "", "", {}},
      // A setting is the only candidate; the loader refuses it unless it is absolute.
      {"/abs/libpelorin_aspi.so", "/usr/lib", "/opt/host", {"/abs/libpelorin_aspi.so"}},
      {"libpelorin_aspi.so", "/usr/lib", "/opt/host", {"libpelorin_aspi.so"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AspiLibraryCandidates(c.setting, c.systemDirectory, c.programDirectory), c.expected);
  }
}

TEST(AspiWait, IsTheTimeOutInMillisecondsAndNeverWraps) {
  EXPECT_EQ(WaitMilliseconds(30), 30000u);
  EXPECT_EQ(WaitMilliseconds(0), 0u);
  EXPECT_EQ(WaitMilliseconds(4294967u), 4294967000u);
  EXPECT_EQ(WaitMilliseconds(4294968u), platform::kWaitForever - 1u);
}

class AspiTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { library_.SetupOne(device_, Completion::Later); }

  EmulatedAspiLibrary& library_ = EmulatedAspiLibrary::Instance();
  std::shared_ptr<ScriptedDevice> device_ = std::make_shared<ScriptedDevice>();
};

TEST_F(AspiTransportTest, LoadsTheLibraryAndSaysSo) {
  TemporaryLog log;
  AspiTransport transport;
  EXPECT_FALSE(transport.InitializeBus(nullptr));
  ASSERT_TRUE(transport.InitializeBus(&log.Writer()));
  EXPECT_EQ(log.Text(), "ASPI Successfully Loaded.\n" + kSeparator);
}

TEST_F(AspiTransportTest, RefusesALibraryThatIsNotNamedByAFullPath) {
  const std::string missing = std::string(EmulatedAspiLibrary::Path()) + ".missing";
  for (const char* setting : {"libpelorin_aspi.so", "./libpelorin_aspi.so", missing.c_str()}) {
    const ScopedEnv replaced(kAspiLibrarySetting, std::string(setting));
    TemporaryLog log;
    AspiTransport transport;
    EXPECT_FALSE(transport.InitializeBus(&log.Writer())) << setting;
    DeviceAddress drive;
    EXPECT_FALSE(transport.SetDriveParameters(kRigLetter, &drive));
    EXPECT_TRUE(library_.Requests().empty());
    EXPECT_EQ(log.Text(), "Setting SCSI Paramters V:  \nSCSI Paramters Not Found.\n" + kSeparator);
  }
}

TEST_F(AspiTransportTest, SearchesEveryAddressOfTheFirstAdapterBeforeTheSecond) {
  library_.SetupOne(device_, Completion::Later, 2, 1);
  TemporaryLog log;
  AspiTransport transport;
  ASSERT_TRUE(transport.InitializeBus(&log.Writer()));
  DeviceAddress drive;
  drive.HostAdapter = 9;
  drive.DeviceHandle = 77;
  ASSERT_TRUE(transport.SetDriveParameters(kRigLetter, &drive));

  const auto requests = library_.Requests();
  ASSERT_EQ(requests.size(), 257u);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(requests[i].command, aspi::kScGetDiskInfo);
    EXPECT_EQ(requests[i].adapter, 0);
    EXPECT_EQ(requests[i].target, i / 16) << i;
    EXPECT_EQ(requests[i].lun, i % 16) << i;
  }
  EXPECT_EQ(requests[256].adapter, 1);
  EXPECT_EQ(requests[256].target, 0);
  EXPECT_EQ(requests[256].lun, 0);
  EXPECT_EQ(drive.DriveLetter, kRigLetter);
  EXPECT_EQ(drive.HostAdapter, 1);
  EXPECT_EQ(drive.Target, 0);
  EXPECT_EQ(drive.Lun, 0);
  EXPECT_EQ(drive.DeviceHandle, platform::kNoDevice);
  EXPECT_EQ(log.Text(), "ASPI Successfully Loaded.\n" + kSeparator + "Setting SCSI Paramters V:  \n" +
                            "Found SCSI Paramters - HA:1 Target:0 LUN:0\n" + kSeparator);
}

struct SameNumberCase {
  std::vector<std::array<std::uint8_t, 3>> addresses;  // adapter, target, LUN, in setup order
  std::array<std::uint8_t, 3> winner;
};

TEST_F(AspiTransportTest, TheLowestAddressWinsAmongDevicesOfTheSameDriveNumber) {
  const SameNumberCase cases[] = {
      {{{1, 0, 0}, {0, 3, 2}}, {0, 3, 2}},
      {{{0, 2, 5}, {0, 2, 1}}, {0, 2, 1}},
      {{{0, 15, 15}, {1, 0, 0}, {0, 4, 0}}, {0, 4, 0}},
  };
  for (const auto& c : cases) {
    aspi_emulation::Setup setup;
    setup.adapterCount = 2;
    for (const auto& address : c.addresses) {
      setup.devices.push_back(
          {address[0], address[1], address[2], static_cast<std::uint8_t>(kRigLetter - 'A'), device_});
    }
    // A device with another drive number at the lowest address must not be taken.
    setup.devices.push_back({0, 0, 0, static_cast<std::uint8_t>('C' - 'A'), device_});
    library_.Setup(setup);
    LogWriter log;
    AspiTransport transport;
    ASSERT_TRUE(transport.InitializeBus(&log));
    DeviceAddress drive;
    ASSERT_TRUE(transport.SetDriveParameters(kRigLetter, &drive));
    EXPECT_EQ((std::array<std::uint8_t, 3>{drive.HostAdapter, drive.Target, drive.Lun}), c.winner);
  }
}

TEST_F(AspiTransportTest, NoAdaptersMeansNoDrives) {
  library_.SetupOne(device_, Completion::Later, 0);
  TemporaryLog log;
  AspiTransport transport;
  ASSERT_TRUE(transport.InitializeBus(&log.Writer()));
  for (char letter : {'C', 'D', 'V'}) {
    DeviceAddress drive;
    EXPECT_FALSE(transport.SetDriveParameters(letter, &drive)) << letter;
  }
  EXPECT_TRUE(library_.Requests().empty());
  const std::string notFound = "SCSI Paramters Not Found.\n" + kSeparator;
  EXPECT_EQ(log.Text(), "ASPI Successfully Loaded.\n" + kSeparator + "Setting SCSI Paramters C:  \n" + notFound +
                            "Setting SCSI Paramters D:  \n" + notFound + "Setting SCSI Paramters V:  \n" + notFound);
}

TEST_F(AspiTransportTest, TheSearchLogNamesTheDrivesIdentity) {
  TemporaryLog log;
  AspiTransport transport;
  ASSERT_TRUE(transport.InitializeBus(&log.Writer()));
  DeviceAddress drive;
  drive.Vendor = "VENDOR";
  drive.Product = "PRODUCT";
  ASSERT_TRUE(transport.SetDriveParameters(kRigLetter, &drive));
  EXPECT_NE(log.Text().find("Setting SCSI Paramters V: VENDOR PRODUCT\n"), std::string::npos);
}

struct ExecuteCase {
  Bytes cdb;
  std::uint32_t dataLength;
  std::uint32_t dataOut;
  std::uint8_t expectedFlags;
};

TEST_F(AspiTransportTest, BuildsTheExecuteRequestFromTheDriveAndTheCommand) {
  const ExecuteCase cases[] = {
      {{0x00, 0, 0, 0, 0, 0}, 0, 0, 0x48},  // no data: a read with event notification
      {{0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 804, 0, 0x48},
      {{0x55, 0x10, 0, 0, 0, 0, 0, 0, 0x10, 0}, 16, 1, 0x50},
      {{0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0, 0}, 2352, 0, 0x48},
  };
  aspi_emulation::Setup setup;
  setup.adapterCount = 4;
  setup.devices.push_back({3, 5, 7, static_cast<std::uint8_t>(kRigLetter - 'A'), device_});
  library_.Setup(setup);
  LogWriter log;
  AspiTransport transport;
  ASSERT_TRUE(transport.InitializeBus(&log));
  DeviceAddress drive;
  ASSERT_TRUE(transport.SetDriveParameters(kRigLetter, &drive));
  for (const auto& c : cases) {
    Bytes data(c.dataLength, 0);
    const auto cdbLength = static_cast<std::uint8_t>(c.cdb.size());
    EXPECT_TRUE(transport.ExecuteCommand(c.cdb.data(), &drive, cdbLength, data.data(), c.dataLength, c.dataOut,
                                         nullptr, 30));
    const auto executes = library_.ExecuteRequests();
    ASSERT_FALSE(executes.empty());
    const aspi::SrbExecScsiCmd& sent = executes.back().exec;
    EXPECT_EQ(sent.SRB_Cmd, aspi::kScExecScsiCmd);
    EXPECT_EQ(sent.SRB_HaId, 3);
    EXPECT_EQ(sent.SRB_Flags, c.expectedFlags);
    EXPECT_EQ(sent.SRB_Hdr_Rsvd, 0u);
    EXPECT_EQ(sent.SRB_Target, 5);
    EXPECT_EQ(sent.SRB_Lun, 7);
    EXPECT_EQ(sent.SRB_BufLen, c.dataLength);
    EXPECT_EQ(sent.SRB_BufPointer, data.data());
    EXPECT_EQ(sent.SRB_SenseLen, 14);
    EXPECT_EQ(sent.SRB_CDBLen, cdbLength);
    EXPECT_NE(sent.SRB_PostProc, 0u);
    Bytes expectedCdb = c.cdb;
    expectedCdb.resize(16, 0);
    EXPECT_EQ(Bytes(sent.CDBByte, sent.CDBByte + 16), expectedCdb);
    EXPECT_EQ(device_->Commands().back().cdb, c.cdb);
  }
}

TEST_F(AspiTransportTest, ACheckConditionFailsWithTheLibrarysSense) {
  const Bytes notReady = {0x70, 0, 0x02, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x3A, 0x02, 0, 0, 0, 0};
  device_->Answer({{}, platform::kScsiStatusCheckCondition, notReady});
  for (Completion completion : {Completion::AtOnce, Completion::Later}) {
    TransportRig rig(RigKind::Aspi, device_, completion);
    ASSERT_TRUE(rig.Ready());
    const std::uint8_t cdb[6] = {0x00};
    std::array<std::uint8_t, 16> sense;
    sense.fill(0xEE);
    EXPECT_FALSE(rig.Transport().ExecuteCommand(cdb, &rig.Drive(), 6, nullptr, 0, 0, sense.data(), 30));
    Bytes expected(notReady.begin(), notReady.begin() + 14);
    expected.push_back(0xEE);
    expected.push_back(0xEE);
    EXPECT_EQ(Bytes(sense.begin(), sense.end()), expected);
  }
}

TEST_F(AspiTransportTest, ACommandCompletedAtOnceIsNotWaitedFor) {
  // A library that answers at once posts no event: a transport that waited anyway would sit
  // out the whole (practically endless) time-out here.
  device_->Answer({Bytes(8, 0x11), platform::kScsiStatusGood, {}});
  TransportRig rig(RigKind::Aspi, device_, Completion::AtOnce);
  ASSERT_TRUE(rig.Ready());
  const std::uint8_t cdb[10] = {0x25};
  Bytes data(8, 0);
  EXPECT_TRUE(rig.Transport().ExecuteCommand(cdb, &rig.Drive(), 10, data.data(), 8, 0, nullptr, 0xFFFFFFFFu));
  EXPECT_EQ(data, Bytes(8, 0x11));
}

TEST_F(AspiTransportTest, APendingCommandEndsThroughItsEvent) {
  device_->Answer({Bytes(8, 0x22), platform::kScsiStatusGood, {}});
  TransportRig rig(RigKind::Aspi, device_, Completion::Later);
  ASSERT_TRUE(rig.Ready());
  const std::uint8_t cdb[10] = {0x25};
  Bytes data(8, 0);
  EXPECT_TRUE(rig.Transport().ExecuteCommand(cdb, &rig.Drive(), 10, data.data(), 8, 0, nullptr, 30));
  EXPECT_EQ(data, Bytes(8, 0x22));
}

TEST_F(AspiTransportTest, ACommandStillPendingAfterItsTimeOutIsAbortedAndFails) {
  TransportRig rig(RigKind::Aspi, device_, Completion::UntilAborted);
  ASSERT_TRUE(rig.Ready());
  const std::uint8_t cdb[10] = {0x25};
  auto data = std::make_unique<std::uint8_t[]>(8);
  std::array<std::uint8_t, 16> sense;
  sense.fill(0xEE);
  EXPECT_FALSE(rig.Transport().ExecuteCommand(cdb, &rig.Drive(), 10, data.get(), 8, 0, sense.data(), 1));
  // The library was asked to let go of exactly the request it was holding.
  const auto requests = library_.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 2].command, aspi::kScExecScsiCmd);
  EXPECT_EQ(requests.back().command, aspi::kScAbortSrb);
  EXPECT_EQ(requests.back().adapter, 0);
  EXPECT_EQ(requests.back().abortSubject, requests[requests.size() - 2].block);
  EXPECT_EQ(Bytes(sense.begin(), sense.begin() + 14), Bytes(14, 0));
  EXPECT_TRUE(device_->Commands().empty());
}

TEST_F(AspiTransportTest, ACommandThatOutlivesItsAbortIsWaitedForBeforeItsBufferIsReturned) {
  // The library refuses the abort and still writes the data afterwards. The buffer is freed
  // as soon as the call returns, so a transport that returned early would have the library
  // write into freed storage, which the address sanitizer reports.
  device_->Answer({Bytes(2352, 0x33), platform::kScsiStatusGood, {}});
  TransportRig rig(RigKind::Aspi, device_, Completion::DespiteAbort);
  ASSERT_TRUE(rig.Ready());
  const std::uint8_t cdb[12] = {0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0, 0};
  auto data = std::make_unique<std::uint8_t[]>(2352);
  const bool good = rig.Transport().ExecuteCommand(cdb, &rig.Drive(), 12, data.get(), 2352, 0, nullptr, 1);
  EXPECT_EQ(Bytes(data.get(), data.get() + 2352), Bytes(2352, 0x33));
  data.reset();
  // It did end with GOOD status, after all.
  EXPECT_TRUE(good);
  EXPECT_EQ(library_.Requests().back().command, aspi::kScAbortSrb);
}

TEST_F(AspiTransportTest, HasNothingToOpenAndResetsNothing) {
  AspiTransport transport;
  DeviceAddress drive;
  EXPECT_TRUE(transport.OpenDevice(&drive));
  EXPECT_TRUE(transport.OpenDevice(nullptr));
  EXPECT_FALSE(transport.ResetDevice(&drive, 30));
  LogWriter log;
  ASSERT_TRUE(transport.InitializeBus(&log));
  EXPECT_FALSE(transport.ResetDevice(nullptr, 30));
  EXPECT_TRUE(transport.ResetDevice(&drive, 30));
  const std::uint8_t cdb[6] = {0x00};
  EXPECT_FALSE(transport.ExecuteCommand(cdb, nullptr, 6, nullptr, 0, 0, nullptr, 30));
  EXPECT_TRUE(library_.Requests().empty());
}

}  // namespace
}  // namespace pelorin::testing
