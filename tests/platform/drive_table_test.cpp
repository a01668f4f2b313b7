#include "platform/drive_table.h"
#include "platform/drive_table_system.h"

#include <gtest/gtest.h>

#include "rendered_mappings.h"
#include "support/scoped_env.h"

namespace pelorin::platform {
namespace {

struct ParseCase {
  const char* text;
  const char* expected;  // "D=/dev/sr0;V=virtual:x" or the exact error
};

using pelorin::testing::Render;

TEST(DriveTableParse, AcceptsAndRefusesEntries) {
  const ParseCase cases[] = {
      {"D=/dev/sr0,V=virtual:disc.cue", "D=/dev/sr0;V=virtual:disc.cue"},
      {" d = /dev/sr1 , e=virtual:sample ", "D=/dev/sr1;E=virtual:sample"},
      {"", ""},
      {"D=/dev/sr0,", "D=/dev/sr0"},
      {"D/dev/sr0", "PELORIN_DRIVES: bad entry \"D/dev/sr0\": expected LETTER=DEVICE"},
      {"DE=/dev/sr0", "PELORIN_DRIVES: bad entry \"DE=/dev/sr0\": the drive letter must be one letter A to Z"},
      {"1=/dev/sr0", "PELORIN_DRIVES: bad entry \"1=/dev/sr0\": the drive letter must be one letter A to Z"},
      {"D=", "PELORIN_DRIVES: bad entry \"D=\": no device after '='"},
      {"D=virtual:", "PELORIN_DRIVES: bad entry \"D=virtual:\": nothing after \"virtual:\""},
      {"D=/dev/sr0,d=/dev/sr1", "PELORIN_DRIVES: bad entry \"d=/dev/sr1\": the letter is mapped twice"},
  };
  for (const auto& c : cases) {
    std::vector<DriveMapping> mappings;
    std::string error;
    const bool ok = ParseDriveTable(c.text, mappings, error);
    EXPECT_EQ(ok ? Render(mappings) : error, c.expected) << "input: " << c.text;
  }
}

class NullDevice : public ScsiDevice {
 public:
  void Execute(ScsiExchange&) override {}
};

class DriveTableProcess : public ::testing::Test {
 protected:
  void TearDown() override {
    DriveTable::SetVirtualDeviceFactory({});
    DriveTable::Reset();
  }
};

TEST_F(DriveTableProcess, EnvironmentErrorLeavesNoDrives) {
  const testing::ScopedEnv drives("PELORIN_DRIVES", "D=/dev/sr0,Q");
  DriveTable::Reset();
  EXPECT_TRUE(DriveTable::Mappings().empty());
  EXPECT_EQ(DriveTable::LastError(), "PELORIN_DRIVES: bad entry \"Q\": expected LETTER=DEVICE");
  EXPECT_EQ(GetDriveTypeOfRoot("D:\\"), DriveType::NoRootDirectory);
}

TEST_F(DriveTableProcess, VirtualDrivesAreBuiltOnceAndAnswerAsCdRom) {
  int built = 0;
  DriveTable::SetVirtualDeviceFactory([&built](const std::string& spec, std::string& error) -> std::shared_ptr<ScsiDevice> {
    if (spec == "broken.cue") {
      error = "broken.cue:3: no FILE line";
      return nullptr;
    }
    ++built;
    return std::make_shared<NullDevice>();
  });
  DriveTable::Set({{'V', "virtual:sample"}, {'W', "virtual:broken.cue"}, {'X', "/nonexistent/sr9"}});

  EXPECT_EQ(GetDriveTypeOfRoot("V:\\"), DriveType::CdRom);
  EXPECT_EQ(GetDriveTypeOfRoot("v:\\"), DriveType::CdRom);
  EXPECT_EQ(DriveTable::VirtualDevice('V'), DriveTable::VirtualDevice('V'));
  EXPECT_EQ(built, 1);

  EXPECT_EQ(GetDriveTypeOfRoot("W:\\"), DriveType::NoRootDirectory);
  EXPECT_EQ(DriveTable::LastError(), "drive W: broken.cue:3: no FILE line");
#ifndef _WIN32
  // Device paths and unmapped letters are the system's business on Windows.
  EXPECT_EQ(GetDriveTypeOfRoot("X:\\"), DriveType::NoRootDirectory);
  EXPECT_EQ(GetDriveTypeOfRoot("C:\\"), DriveType::NoRootDirectory);
#endif
}

TEST_F(DriveTableProcess, AttachedDeviceReplacesTheLetter) {
  DriveTable::Set({{'D', "/dev/null"}});
#ifndef _WIN32
  EXPECT_EQ(GetDriveTypeOfRoot("D:\\"), DriveType::CdRom);  // a device node
#endif
  const auto device = std::make_shared<NullDevice>();
  DriveTable::AttachVirtualDevice('d', device);
  ASSERT_EQ(DriveTable::Mappings().size(), 1u);
  EXPECT_TRUE(DriveTable::Lookup('D')->IsVirtual());
  EXPECT_EQ(DriveTable::VirtualDevice('D'), device);
}

}  // namespace
#ifndef _WIN32
// The kernel's list names every drive on one line, newest first; the table takes them in order.
TEST(DriveTableSystem, TheKernelsCdromListNamesTheDrives) {
  const struct {
    const char* info;
    std::vector<std::string> names;
  } cases[] = {
      {"CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\tsr10\tsr1\tsr0\ndrive speed:\t\t48\t48\t24\n",
       {"sr0", "sr1", "sr10"}},
      {"drive name:\t\tsr0\n", {"sr0"}},
      {"CD-ROM information\n", {}},
      {"drive name:\t\thdc\tsr2\n", {"sr2"}},  // only the sr kind has a node the tool opens
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CdromInfoDriveNames(c.info), c.names) << c.info;
}
#endif

}  // namespace pelorin::platform
