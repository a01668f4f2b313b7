// The file of remembered drive offsets: what it keeps, where it lives, and what it does with a
// file it cannot use.
#include "ripper/offset/remembered_offsets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/file_contents.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

// Binary mode keeps "\r\n" and odd bytes as given. The unnamed stream closes at the end of the
// statement, so the text is on disk before the next call reads it.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path) {
  const auto bytes = testing::ReadWholeFile(path.string());
  return {bytes.begin(), bytes.end()};
}

TEST(RipperDriveOffsetsTest, ModelsWithAnyTextComeBackAsTheyWereSaved) {
  testing::TempDir dir;
  DriveOffsets offsets;
  offsets.Remember({"PELORIN", "VIRTUAL CD-ROM"}, 667);
  // Characters the file format must escape or shield: quotes, a backslash, a tab, a control byte,
  // a byte above 0x7F, and a # that would begin a comment outside quotes. The spaces after \x01
  // and \xE9 matter, since a hex digit there would be read as part of the escape.
  offsets.Remember({"A \"quoted\" \\ vendor", "tab\tand\x01 and caf\xE9 # not a comment"}, -1164);
  offsets.Remember({"", "no vendor"}, 0);
  offsets.Remember({"PELORIN", "VIRTUAL CD-ROM"}, 6);  // remembered again: the new value holds
  const auto file = dir.Path() / "made" / "pelorin" / "drives.conf";
  const auto saved = SaveDriveOffsets(file, offsets);
  ASSERT_TRUE(saved.Ok()) << saved.Error();
  EXPECT_EQ(*saved, file);
  // The lines come out sorted by model, not in the order remembered, and the model remembered
  // twice has one line. A positive offset gets its sign, zero none, and the tab is written as
  // \x09.
  EXPECT_EQ(ReadText(file),
            "# pelorin: the read offset of each drive model, in samples\n"
            "\"\" \"no vendor\" 0\n"
            "\"A \\\"quoted\\\" \\\\ vendor\" \"tab\\x09and\\x01 and caf\\xE9 # not a comment\" -1164\n"
            "\"PELORIN\" \"VIRTUAL CD-ROM\" +6\n");
  // Nothing but the file is left in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);

  const auto loaded = LoadDriveOffsets(file);
  ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  EXPECT_EQ(loaded->Models(), offsets.Models());
  EXPECT_EQ(loaded->Find({"PELORIN", "VIRTUAL CD-ROM"}), 6);
  // One trailing space makes another model: the lookup is exact and trims nothing.
  EXPECT_EQ(loaded->Find({"PELORIN", "VIRTUAL CD-ROM "}), std::nullopt);
}

TEST(RipperDriveOffsetsTest, AFileWrittenByHandIsReadWithCommentsAndBlanks) {
  // One text holds the liberties a hand-written file may take: an indented comment, an empty line,
  // runs of blanks, a tab before the number, a carriage return at a line's end, and a last line
  // without a newline. 5880 is also the largest offset accepted; the next test refuses -5881.
  const auto offsets = DriveOffsets::FromText("# mine\n\n   \"ACME\"   \"CD-ROM 52X\"\t-30  \r\n  # end\n\"B\" \"C\" 5880");
  ASSERT_TRUE(offsets.Ok()) << offsets.Error();
  EXPECT_EQ(offsets->Find({"ACME", "CD-ROM 52X"}), -30);
  EXPECT_EQ(offsets->Find({"B", "C"}), 5880);
  EXPECT_EQ(offsets->Models().size(), 2u);
}

TEST(RipperDriveOffsetsTest, AMalformedLineIsNamedWithWhatIsWrong) {
  // Lines count from 1, and one bad line refuses the whole text even after a good one. In the last
  // row the two texts touch, yet only the offset is missed, so no blank is required between vendor
  // and product.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"\"A\" \"B\" 6\nACME CD 6\n", "line 2: expected a quoted text"},
      {"\"A\" \"B 6\n", "line 1: a quoted text does not end"},
      {"\"A\" \"B\"\n", "line 1: expected an offset in samples after the product"},
      {"\"A\" \"B\" +667x\n", "line 1: expected an offset in samples after the product"},
      {"\"A\" \"B\" 6 7\n", "line 1: expected an offset in samples after the product"},
      {"\"A\" \"B\" -5881\n", "line 1: offset -5881 is beyond 5880 samples either way"},
      {"\"A\\q\" \"B\" 6\n", "line 1: unknown escape \\q"},
      {"\"A\\x4\" \"B\" 6\n", "line 1: \\x needs two hexadecimal digits"},
      {"\"A\"\"B\"\n", "line 1: expected an offset in samples after the product"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto offsets = DriveOffsets::FromText(c.text);
    ASSERT_FALSE(offsets.Ok());
    EXPECT_EQ(offsets.Error(), c.reason);
  }
}

TEST(RipperDriveOffsetsTest, AMissingFileHoldsNothingAndAnUnusableOneSaysWhy) {
  testing::TempDir dir;
  // No file is a success with no models, so a caller need not tell a first run apart.
  const auto missing = LoadDriveOffsets(dir.Path() / "drives.conf");
  ASSERT_TRUE(missing.Ok()) << missing.Error();
  EXPECT_TRUE(missing->Models().empty());

  const auto broken = dir.Path() / "broken.conf";
  // The second line lacks its product, so the 7 stands where a quoted text is expected. The loader
  // puts the path before the parser's own message.
  WriteText(broken, "\"A\" \"B\" 6\n\"C\" 7\n");
  const auto malformed = LoadDriveOffsets(broken);
  ASSERT_FALSE(malformed.Ok());
  EXPECT_EQ(malformed.Error(), broken.string() + ": line 2: expected a quoted text");

  // A folder exists, so it must not pass for the missing file above.
  const auto folder = LoadDriveOffsets(dir.Path());
  ASSERT_FALSE(folder.Ok());
  EXPECT_EQ(folder.Error(), dir.Path().string() + ": not a regular file");
}

TEST(RipperDriveOffsetsTest, AFolderThatCannotBeMadeIsNamed) {
  testing::TempDir dir;
  DriveOffsets offsets;
  offsets.Remember({"A", "B"}, 6);
  // A file where the folder should be: nothing can be made below it.
  WriteText(dir.Path() / "blocked", "");
  const auto blocked = SaveDriveOffsets(dir.Path() / "blocked" / "pelorin" / "drives.conf", offsets);
  ASSERT_FALSE(blocked.Ok());
  // rfind with position 0 asks whether the message starts with this text; what follows is the
  // system's reason and is left open.
  EXPECT_EQ(blocked.Error().rfind((dir.Path() / "blocked" / "pelorin").string() + ": cannot be made: ", 0), 0u)
      << blocked.Error();

  // A folder in the file's place: the temporary file cannot take its name, and is removed.
  const auto taken = dir.Path() / "taken";
  std::filesystem::create_directories(taken / "drives.conf" / "inside");
  const auto renamed = SaveDriveOffsets(taken / "drives.conf", offsets);
  ASSERT_FALSE(renamed.Ok());
  EXPECT_EQ(renamed.Error().rfind((taken / "drives.conf").string() + ": cannot take its name: ", 0), 0u)
      << renamed.Error();
  // The one entry is the folder drives.conf itself, so no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(taken), {}), 1);
}

TEST(RipperDriveOffsetsTest, AFolderWithoutWritePermissionKeepsTheOldFileWhole) {
  testing::TempDir dir;
  DriveOffsets offsets;
  offsets.Remember({"A", "B"}, 6);
  const auto folder = dir.Path() / "readonly";
  std::filesystem::create_directory(folder);
  WriteText(folder / "drives.conf", "\"OLD\" \"DRIVE\" 12\n");
  // Without the write bit no entry can be made in the folder, while read and execute still let its
  // files be listed and opened.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Permission bits do not stop a privileged user such as root. Trying to create a file shows
  // whether they hold here.
  std::ofstream probe(folder / "probe");
  const bool permissionsHold = !probe;
  probe.close();
  const auto refused = SaveDriveOffsets(folder / "drives.conf", offsets);
  // Given back before the skip or an assertion can leave the test, because entries of a folder
  // without write permission cannot be removed.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  if (!permissionsHold) GTEST_SKIP() << "permissions do not bind this user";
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error(), (folder / "drives.conf").string() + ": cannot be written");
  EXPECT_EQ(ReadText(folder / "drives.conf"), "\"OLD\" \"DRIVE\" 12\n");
  // Only the old file counts: when the permissions hold, the probe was never made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST(RipperDriveOffsetsTest, TheFileLivesInTheUsersConfigurationFolder) {
  // Each row gives XDG_CONFIG_HOME, HOME and the expected file. An empty or relative first value
  // falls back to HOME, and without an absolute HOME there is no file at all.
  const struct {
    std::optional<std::string> config;
    std::optional<std::string> home;
    std::optional<std::string> file;
  } cases[] = {
      {"/etc/xdg-mine", "/home/u", "/etc/xdg-mine/pelorin/drives.conf"},
      {std::nullopt, "/home/u", "/home/u/.config/pelorin/drives.conf"},
      {"", "/home/u", "/home/u/.config/pelorin/drives.conf"},
      // A relative folder is ignored, as the XDG rules say.
      {"relative/config", "/home/u", "/home/u/.config/pelorin/drives.conf"},
      {"relative/config", "also/relative", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const testing::ScopedEnv config("XDG_CONFIG_HOME", c.config);
    const testing::ScopedEnv home("HOME", c.home);
    const auto file = DriveOffsetsFile();
    // The path becomes an optional string so that both arms of the conditional share a type and a
    // mismatch prints readable text.
    EXPECT_EQ(file ? std::optional<std::string>(file->string()) : std::nullopt, c.file)
        << c.config.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace pelorin::ripper
