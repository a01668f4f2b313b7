// The block a failing command writes to the diagnostic log, and the text each operation uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "drive_rig.h"
#include "platform/sync.h"
#include "transport/transport_rig.h"

namespace pelorin::testing {
namespace {

// The event texts of the log's drive blocks: each is the line just above a "Thread #:" line.
std::vector<std::string> BlockTitles(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> titles;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].rfind("Thread #: ", 0) == 0) titles.push_back(lines[i - 1]);
  }
  return titles;
}

emulator::FaultPlan Failing(std::uint8_t opcode) {
  emulator::FaultPlan faults;
  faults.failingCommands.push_back({.opcode = opcode, .sense = {0x05, 0x24, 0x00}});
  return faults;
}

constexpr const char* kIdentity = "  - D: PELORIN  VIRTUAL CD-ROM  ";

TEST(FailureLogTest, BlockNamesTheDriveTheThreadAndTheSense) {
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), {}, Failing(0x1B)), &log.Writer());
  ASSERT_TRUE(rig.Initialized());

  EXPECT_FALSE(rig.Drive().Eject());

  const std::string expected = std::string("Eject Failed.") + kIdentity + "\n" +
                               "Thread #:   " + std::to_string(platform::CurrentThreadId()) + "\n" +
                               "Sense Data: \n"
                               " 0x70 0x0 0x5 0x0 0x0 0x0 0x0 0xa 0x0\n"
                               " 0x0 0x0 0x0 0x24 0x0 0x0 0x0\n"
                               "-------------------------------------------------------\n";
  // Behind the capability dump of initialisation.
  const std::string text = log.Text();
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  EXPECT_EQ(BlockTitles(text).size(), 1u);
}

struct FailureCase {
  std::string name;
  std::uint8_t opcode;
  std::function<void(CDDrive&)> operation;
  std::vector<std::string> titles;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

std::vector<FailureCase> FailureCases() {
  auto one = [](const char* text) { return std::vector<std::string>{std::string(text) + kIdentity}; };
  return {
      {"Eject", 0x1B, [](CDDrive& d) { d.Eject(); }, one("Eject Failed.")},
      {"Load", 0x1B, [](CDDrive& d) { d.Load(); }, one("Load Failed.")},
      {"Stop", 0x1B, [](CDDrive& d) { d.Stop(); }, one("Stop Failed.")},
      {"Lock", 0x1E, [](CDDrive& d) { d.Lock(); }, one("Lock Failed.")},
      {"Unlock", 0x1E, [](CDDrive& d) { d.Unlock(); }, one("Unlock Failed.")},
      {"IsReady", 0x00, [](CDDrive& d) { d.IsReady(); }, one("IsReady Failed.")},
      {"ReZeroDrive", 0x01, [](CDDrive& d) { d.ReZeroDrive(); }, one("ReZeroDrive Failed.")},
      {"Pause", 0x4B, [](CDDrive& d) { d.Pause(); }, one("Pause Failed.")},
      {"Resume", 0x4B, [](CDDrive& d) { d.Resume(); }, one("Resume Failed.")},
      {"PlayRange", 0xA5, [](CDDrive& d) { d.PlayRange(0, 75); }, one("PlayRange Failed.")},
      {"SetReadSpeed", 0xBB, [](CDDrive& d) { d.SetReadSpeed(4); }, one("SetReadSpeed Failed.")},
      {"SetWriteSpeed", 0xBB, [](CDDrive& d) { d.SetWriteSpeed(4); }, one("SetWriteSpeed Failed.")},
      {"GetStatus", 0x42, [](CDDrive& d) { std::int16_t t; std::int32_t p; eCDStatus s; d.GetStatus(t, p, s); },
       one("GetStatus Failed.")},
      {"ReadTableOfContents", 0x43, [](CDDrive& d) { d.ReadTableOfContents(); }, one("ReadTableOfContents Failed.")},
      {"ReadATIPInfo", 0x43, [](CDDrive& d) { d.ReadATIPInfo(); }, one("ReadATIPInfo Failed.")},
      {"ReadDiscInfo", 0x51, [](CDDrive& d) { d.ReadDiscInfo(); }, one("Read Disc Info Failed.")},
      {"ReadTrackInfo", 0x52, [](CDDrive& d) { TrackInformation t; d.ReadTrackInfo(t, 1, 1); },
       one("ReadTrackInfo Failed.")},
      {"SetSectorSize", 0x55, [](CDDrive& d) { d.SetSectorSize(2352); },
       {std::string("SetSectorSize - Standard Failed.") + kIdentity,
        std::string("SetSectorSize - Alternate Failed.") + kIdentity}},
      // A frame read stores its sense and writes nothing.
      {"ReadFrames", 0xBE,
       [](CDDrive& d) {
         std::vector<std::uint8_t> frames(2352);
         d.SetReadMethod(cddaReadMMC1);
         d.ReadFrames(0, 1, frames.data(), 2352);
       },
       {}},
  };
}

class FailureTextTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTextTest, WritesTheOperationsBlocks) {
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), {}, Failing(GetParam().opcode)), &log.Writer());
  ASSERT_TRUE(rig.Initialized());
  GetParam().operation(rig.Drive());
  EXPECT_EQ(BlockTitles(log.Text()), GetParam().titles);
  EXPECT_EQ(rig.Drive().GetSenseTriple(), (SenseTriple{0x05, 0x24, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Operations, FailureTextTest, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(FailureLogTest, LoggingOffWritesNothing) {
  TemporaryLog log;
  DriveRig rig(MakeDevice(nullptr), &log.Writer());
  rig.Drive().EnableLogging(0);
  EXPECT_FALSE(rig.Drive().IsReady());
  EXPECT_FALSE(rig.Drive().PrepareAudioRead());
  EXPECT_FALSE(rig.Drive().Pause());
  const std::string text = log.Text();
  EXPECT_EQ(BlockTitles(text), std::vector<std::string>{});
  // Only the capability dump of initialisation, written while logging was still on.
  EXPECT_EQ(text.find(kLogSeparatorLine), text.rfind(kLogSeparatorLine));
}

}  // namespace
}  // namespace pelorin::testing
