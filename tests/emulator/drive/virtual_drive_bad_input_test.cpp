// What the text after "virtual:" gets when it names something no virtual drive can be built from:
// every such name gives a reason at once, none crashes, hangs or reads without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cd/frame_sizes.h"
#include "emulator/disc/disc_image.h"
#include "emulator/drive/virtual_drive_table.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

constexpr std::uintmax_t kOneMiB = 1 << 20;

// A file of `bytes` bytes that takes no room on the disk.
// One byte written at the end, because the Windows runtime cannot resize a file past 2 GiB.
std::string SparseFile(const TempFolder& folder, const std::string& name, std::uintmax_t bytes) {
  const std::string path = folder.Write(name, "");
  std::ofstream out(path, std::ios::binary);
  out.seekp(static_cast<std::streamoff>(bytes - 1));
  out.put('\0');
  EXPECT_TRUE(out.flush()) << path;
  return path;
}

struct NameCase {
  const char* name;
  std::string text;  // after "virtual:"
  std::string error;  // exact
};

TEST(EmulatorVirtualDriveBadInput, EveryUnusableNameGetsItsReason) {
  TempFolder folder;
  const auto at = [&](const std::string& name) { return (folder.Path() / name).string(); };
  std::filesystem::create_directory(at("folder.cue"));
  std::filesystem::create_directory(at("folder.json"));
  const std::string hugeSheet = SparseFile(folder, "huge.cue", std::uintmax_t{3} << 30);
  const std::string hugeDescription = SparseFile(folder, "huge.json", std::uintmax_t{3} << 30);
  const std::string overSheet = SparseFile(folder, "over.cue", kOneMiB + 1);
  const std::string overDescription = SparseFile(folder, "over.json", kOneMiB + 1);
  const std::string longName = at(std::string(300, 'n') + ".cue");
  const std::string deepPath = at(std::string(5000, 'd') + ".json");
  // Relative names are taken from the working folder, like any other path a user types; the
  // folder's own unique name keeps this one from being there.
  const std::string relative = folder.Path().filename().string() + "-absent.cue";

  std::vector<NameCase> cases = {
      {"empty", "", "virtual drive '': expected 'sample', a .cue sheet or a .json description file"},
      {"upper-case sample", "SAMPLE", "virtual drive 'SAMPLE': expected 'sample', a .cue sheet or a .json description file"},
      {"other extension", at("disc.iso"),
       "virtual drive '" + at("disc.iso") + "': expected 'sample', a .cue sheet or a .json description file"},
      {"missing sheet", at("absent.cue"), at("absent.cue") + ": cannot open the sheet"},
      {"missing description", at("absent.json"), at("absent.json") + ": cannot open the file"},
      {"relative missing sheet", relative, relative + ": cannot open the sheet"},
      {"sheet into a missing folder", at("gone/disc.cue"), at("gone/disc.cue") + ": cannot open the sheet"},
      {"name over the longest file name", longName, longName + ": cannot open the sheet"},
      {"path over the longest path", deepPath, deepPath + ": cannot open the file"},
      {"folder named like a sheet", at("folder.cue"), at("folder.cue") + ": the sheet is not a regular file"},
      {"folder named like a description", at("folder.json"), at("folder.json") + ": not a regular file"},
      {"sheet of 3 GiB", hugeSheet, hugeSheet + ": the sheet is larger than 1 MiB"},
      {"description of 3 GiB", hugeDescription, hugeDescription + ": the file is larger than 1 MiB"},
      {"sheet one byte over", overSheet, overSheet + ": the sheet is larger than 1 MiB"},
      {"description one byte over", overDescription, overDescription + ": the file is larger than 1 MiB"},
  };
#ifndef _WIN32
  // Opening a FIFO waits for a writer, and a device such as /dev/zero never ends.
  ASSERT_EQ(::mkfifo(at("pipe.cue").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(at("pipe.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", at("endless.cue"));
  std::filesystem::create_symlink("/dev/zero", at("endless.json"));
  cases.insert(cases.end(), {
      {"FIFO named like a sheet", at("pipe.cue"), at("pipe.cue") + ": the sheet is not a regular file"},
      {"FIFO named like a description", at("pipe.json"), at("pipe.json") + ": not a regular file"},
      {"endless device as a sheet", at("endless.cue"), at("endless.cue") + ": the sheet is not a regular file"},
      {"endless device as a description", at("endless.json"), at("endless.json") + ": not a regular file"},
  });
#endif
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(MakeVirtualDrive(c.text, error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

#ifndef _WIN32
TEST(EmulatorVirtualDriveBadInput, AnUnreadableFileCannotBeOpened) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempFolder folder;
  const std::string sheet = folder.Write("locked.cue", "FILE \"a.bin\" BINARY\n");
  const std::string description = folder.Write("locked.json", "{}");
  std::filesystem::permissions(sheet, std::filesystem::perms::none);
  std::filesystem::permissions(description, std::filesystem::perms::none);
  std::string error;
  EXPECT_EQ(MakeVirtualDrive(sheet, error), nullptr);
  EXPECT_EQ(error, sheet + ": cannot open the sheet");
  EXPECT_EQ(MakeVirtualDrive(description, error), nullptr);
  EXPECT_EQ(error, description + ": cannot open the file");
}
#endif

TEST(EmulatorVirtualDriveBadInput, FilesAtTheSizeLimitAreStillRead) {
  TempFolder folder;
  // Read to the end: the reason is the sheet's content, not its size.
  const std::string sheet = folder.Write("blank.cue", std::string(kOneMiB, ' '));
  std::string error;
  EXPECT_EQ(MakeVirtualDrive(sheet, error), nullptr);
  EXPECT_EQ(error, sheet + ":1: no TRACK in the sheet");
  const std::string description = folder.Write("blank.json", std::string(kOneMiB - 2, ' ') + "{}");
  EXPECT_EQ(MakeVirtualDrive(description, error), nullptr);
  EXPECT_EQ(error, description + ": no \"disc\"");
}

// Files of any size are read on demand, but together they must stay a disc: two BINs that each
// fit a frame address may not together run past it.
TEST(EmulatorVirtualDriveBadInput, BinsThatTogetherPassTheLastAddressAreRefused) {
  TempFolder folder;
  const std::uintmax_t frames = 1'100'000'000;
  SparseFile(folder, "a.bin", frames * kFrameBytes);
  SparseFile(folder, "b.bin", frames * kFrameBytes);
  const std::string sheet = folder.Write(
      "two.cue", "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE \"b.bin\" BINARY\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n");
  std::string error;
  EXPECT_EQ(MakeVirtualDrive(sheet, error), nullptr);
  EXPECT_EQ(error, sheet + ":6: the disc would end past frame 2147483497");

  const std::string one = folder.Write("one.cue", "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
  const auto drive = MakeVirtualDrive(one, error);
  EXPECT_NE(drive, nullptr) << error;
}

}  // namespace
}  // namespace pelorin::emulator::testing
