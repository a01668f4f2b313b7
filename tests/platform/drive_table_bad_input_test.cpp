// PELORIN_DRIVES values and drive roots that no drive can come from: each is refused with the
// entry named, or maps to no CD-ROM drive, and a refused table leaves the one before it alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/drive_table.h"
#include "rendered_mappings.h"
#include "support/temp_dir.h"

namespace pelorin::platform {
namespace {

struct ParseCase {
  std::string text;
  std::string expected;  // the mappings as "D=/dev/sr0;E=..." or the exact error
};

using pelorin::testing::Render;

std::string BadEntry(const std::string& entry, const std::string& reason) {
  return "PELORIN_DRIVES: bad entry \"" + entry + "\": " + reason;
}

std::string EveryLetter() {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) text += std::string(1, letter) + "=virtual:sample,";
  return text;
}

TEST(DriveTableBadInput, MalformedValuesAreRefusedWithTheEntryNamed) {
  const std::string kLetter = "the drive letter must be one letter A to Z";
  const std::string longDevice = "/dev/" + std::string(100000, 's');
  const ParseCase cases[] = {
      {" ", ""},
      {"\t D \t=\t/dev/sr0 \n", "D=/dev/sr0"},
      {",", BadEntry("", "expected LETTER=DEVICE")},
      {"D=/dev/sr0,,E=/dev/sr1", BadEntry("", "expected LETTER=DEVICE")},
      {"D=/dev/sr0,E", BadEntry("E", "expected LETTER=DEVICE")},
      {"=/dev/sr0", BadEntry("=/dev/sr0", kLetter)},
      {"=", BadEntry("=", kLetter)},
      {"D:=/dev/sr0", BadEntry("D:=/dev/sr0", kLetter)},
      {"_=/dev/sr0", BadEntry("_=/dev/sr0", kLetter)},
      {"*=/dev/sr0", BadEntry("*=/dev/sr0", kLetter)},
      {"\xC3\x89=/dev/sr0", BadEntry("\xC3\x89=/dev/sr0", kLetter)},  // an accented letter in UTF-8
      {"\xC9=/dev/sr0", BadEntry("\xC9=/dev/sr0", kLetter)},          // the same in Latin-1
      {std::string(100000, 'D') + "=/dev/sr0", BadEntry(std::string(100000, 'D') + "=/dev/sr0", kLetter)},
      {"d=/dev/sr0,e=virtual:sample", "D=/dev/sr0;E=virtual:sample"},
      {"D=/dev/sr0,D=/dev/sr0", BadEntry("D=/dev/sr0", "the letter is mapped twice")},
      {EveryLetter() + "a=/dev/sr0", BadEntry("a=/dev/sr0", "the letter is mapped twice")},
      {"D= ", BadEntry("D=", "no device after '='")},
      {"D= virtual: ", BadEntry("D= virtual:", "nothing after \"virtual:\"")},
      // Everything after the first '=' is the device, as a path may hold '='.
      {"D==x,E=a=b", "D==x;E=a=b"},
      // Only the lower-case prefix names a virtual drive; anything else is a device path.
      {"D=VIRTUAL:sample", "D=VIRTUAL:sample"},
      {"D=" + longDevice, "D=" + longDevice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::vector<DriveMapping> mappings;
    std::string error;
    const bool ok = ParseDriveTable(c.text, mappings, error);
    EXPECT_EQ(ok ? Render(mappings) : error, c.expected);
  }
}

TEST(DriveTableBadInput, ARefusedValueLeavesTheMappingsItWasGiven) {
  std::vector<DriveMapping> mappings{{'D', "/dev/sr0"}};
  std::string error;
  EXPECT_FALSE(ParseDriveTable("E=/dev/sr1,E=/dev/sr2", mappings, error));
  EXPECT_EQ(Render(mappings), "D=/dev/sr0");
}

#ifndef _WIN32
// On Windows the system answers for every root that is not a virtual letter.
class DriveTableBadRoots : public ::testing::Test {
 protected:
  void TearDown() override { DriveTable::Reset(); }
};

TEST_F(DriveTableBadRoots, RootsThatNameNoLetterAreNoRootDirectory) {
  DriveTable::Set({{'D', "/dev/null"}});
  for (const char* root : {"", "1:\\", "DD", ":\\", "\xC9:\\"}) {
    SCOPED_TRACE(root);
    EXPECT_EQ(GetDriveTypeOfRoot(root), DriveType::NoRootDirectory);
  }
  EXPECT_EQ(GetDriveTypeOfRoot(nullptr), DriveType::NoRootDirectory);
}

TEST_F(DriveTableBadRoots, TargetsThatAreNoDeviceNodeAreNoCdRom) {
  testing::TempDir dir;
  const std::string file = dir.File("plain");
  { std::ofstream(file) << "x"; }
  DriveTable::Set({{'D', file},
                   {'E', dir.Path().string()},
                   {'F', dir.File("absent")},
                   {'G', dir.File(std::string(5000, 'p'))},
                   {'H', "relative/sr0"}});
  EXPECT_EQ(GetDriveTypeOfRoot("D:\\"), DriveType::Unknown);
  EXPECT_EQ(GetDriveTypeOfRoot("E:\\"), DriveType::Unknown);
  EXPECT_EQ(GetDriveTypeOfRoot("F:\\"), DriveType::NoRootDirectory);
  EXPECT_EQ(GetDriveTypeOfRoot("G:\\"), DriveType::NoRootDirectory);
  EXPECT_EQ(GetDriveTypeOfRoot("H:\\"), DriveType::NoRootDirectory);
}
#endif

}  // namespace
}  // namespace pelorin::platform
