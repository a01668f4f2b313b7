// Where a rip leaves its files: a complete one under its final name, anything else under its
// marked name, and a file that was there before replaced only by a complete one.
#include "ripper/output/file_commit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/extraction_types.h"
#include "ripper/output/atomic_file.h"
#include "ripper/output/temporary_names.h"
#include "ripper/ripped_file.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so a comparison with "new" or "old" also
// proves that the file exists.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each row sets up the folder as a run would leave it just before the commit, commits once, then
// checks both the recorded result and the names on disk.
TEST(RipperFileCommitTest, OnlyACompleteFileTakesItsFinalNameAndAnOlderOneGivesWayOnlyToIt) {
  struct Case {
    const char* name;
    bool complete;
    bool older;  // a file under the final name before the commit
    FilePlace::Kind place;
    const char* underFinalName;  // afterwards; nullptr: nothing
    bool keptRemains;  // the file under its kept name, track03.wav.incomplete
    bool working;      // written under a temporary name of its own, as a planned rip is
  } const cases[] = {
      {"complete, nothing before", true, false, FilePlace::Kind::Final, "new", false, false},
      {"complete, replacing an older file", true, true, FilePlace::Kind::Final, "new", false, false},
      {"incomplete, nothing before", false, false, FilePlace::Kind::Marked, nullptr, true, false},
      {"incomplete beside an older file", false, true, FilePlace::Kind::Marked, "old", true, false},
      {"complete, from its working name", true, true, FilePlace::Kind::Final, "new", false, true},
      {"incomplete, moved from its working name to the kept one", false, true, FilePlace::Kind::Marked, "old", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    FileResult file = testing::RippedFile(3, 300);
    // Cleared so that the place and name checked below can only come from CommitFile.
    file.place = {};
    file.writtenAs.clear();
    file.planned.path = dir.Path() / "track03.wav";
    // The failure alone makes the file incomplete; the bytes on disk are the same in every row.
    if (!c.complete) file.progress->failure = Cancelled;
    if (c.older) Write(file.planned.path, "old");
    // Stored in the plan because a temporary name has a random part: a second call would give
    // another name.
    if (c.working) file.planned.working = TemporaryPath(file.planned.path);
    const std::filesystem::path marked = MarkedPath(file.planned);
    const std::filesystem::path kept = dir.Path() / "track03.wav.incomplete";
    // The marked name is the working name where the plan has one, otherwise the kept name itself.
    EXPECT_EQ(marked, c.working ? file.planned.working : kept);
    Write(marked, "new");

    CommitFile(file);
    EXPECT_EQ(file.place.kind, c.place);
    // Set only when an older file was there and the new one did not replace it.
    EXPECT_EQ(file.place.olderKept, c.older && !c.complete);
    // An incomplete file is reported under its kept name, even when it was written under a working
    // name.
    EXPECT_EQ(file.writtenAs, (c.complete ? file.planned.path : kept).string());
    if (c.keptRemains) {
      EXPECT_EQ(Read(kept), "new");
    }
    // Limited to rows with a working name: in the others the marked name is the kept name, which
    // an incomplete file rightly holds.
    EXPECT_FALSE(c.working && std::filesystem::exists(marked)) << "the working name is left behind";
    if (c.underFinalName != nullptr) {
      EXPECT_EQ(Read(file.planned.path), c.underFinalName);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file.planned.path));
    }
    // Checked in both directions: a complete file must leave nothing under the kept name.
    EXPECT_EQ(std::filesystem::exists(kept), c.keptRemains);
    EXPECT_EQ(Delivered(file), c.complete);
  }
}

TEST(RipperFileCommitTest, AFileTheRunNeverWroteOrCouldNotNameIsNotDelivered) {
  testing::TempDir dir;
  FileResult unreached = testing::RippedFile(1, 300);
  unreached.planned.path = dir.Path() / "track01.wav";
  unreached.place = {};
  // Without progress the run never reached this file, and that decides the outcome, not what lies
  // on disk.
  unreached.progress.reset();
  // A marked file of an earlier rip is not this run's.
  Write(MarkedPath(unreached.planned), "earlier");
  CommitFile(unreached);
  EXPECT_EQ(unreached.place.kind, FilePlace::Kind::NotWritten);
  EXPECT_EQ(unreached.writtenAs, "");

  // A folder holds the final name: the complete file keeps its marked name and says why.
  FileResult blocked = testing::RippedFile(2, 300);
  blocked.planned.path = dir.Path() / "track02.wav";
  blocked.place = {};
  std::filesystem::create_directories(blocked.planned.path / "inside");
  Write(MarkedPath(blocked.planned), "new");
  CommitFile(blocked);
  // Complete audio is not enough: without its final name the file stays marked and does not count
  // as delivered.
  EXPECT_EQ(blocked.place.kind, FilePlace::Kind::Marked);
  EXPECT_EQ(blocked.place.problem.rfind("cannot take its final name: ", 0), 0u) << blocked.place.problem;
  EXPECT_FALSE(Delivered(blocked));

  RipSummary summary;
  summary.files = {testing::RippedFile(4, 10)};
  EXPECT_TRUE(AllDelivered(summary));
  // One undelivered file is enough to turn the answer for the whole rip.
  summary.files.push_back(blocked);
  EXPECT_FALSE(AllDelivered(summary));
}

TEST(RipperAtomicFileTest, TheTextReplacesTheOldFileWholeAndLeavesNothingBeside) {
  testing::TempDir dir;
  const auto path = dir.Path() / "rip.cue";
  Write(path, "old sheet");
  const auto written = WriteFileAtomically(path, "new sheet\n");
  ASSERT_TRUE(written.Ok()) << written.Error();
  EXPECT_EQ(*written, path);
  EXPECT_EQ(Read(path), "new sheet\n");
  // The single entry is the sheet itself, so the temporary is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);

  // The folder "no" does not exist, and WriteFileAtomically does not make it, unlike
  // SaveDriveOffsets, which creates the folders above its file.
  const auto refused = WriteFileAtomically(dir.Path() / "no" / "rip.log", "text");
  ASSERT_FALSE(refused.Ok());
  EXPECT_EQ(refused.Error(), (dir.Path() / "no" / "rip.log").string() + ": cannot be written: No such file or directory");
}

TEST(RipperAtomicFileTest, AFinalNameThatIsNoRegularFileIsRefusedAndWhatItNamesIsUntouched) {
  testing::TempDir dir;
  const auto outside = dir.Path() / "outside.txt";
  Write(outside, "outside");
  const auto folder = dir.Path() / "rip";
  std::filesystem::create_directories(folder / "rip.log" / "inside");
  std::filesystem::create_symlink(outside, folder / "rip.cue");
  // This link leads nowhere. A check that follows links would find nothing at the name, so the
  // link itself has to be looked at.
  std::filesystem::create_symlink(dir.Path() / "nothing.txt", folder / "rip.m3u");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"rip.cue", " is a symbolic link, which a rip never replaces"},
      {"rip.m3u", " is a symbolic link, which a rip never replaces"},
      {"rip.log", " is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = WriteFileAtomically(folder / c.name, "text");
    ASSERT_FALSE(refused.Ok());
    // The path stands twice: first as the file the error is about, then within the reason the name
    // was refused.
    EXPECT_EQ(refused.Error(), (folder / c.name).string() + ": cannot take its name: " + (folder / c.name).string() + c.why);
  }
  EXPECT_EQ(Read(outside), "outside");
  // Writing through the dangling link would have created its target.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "nothing.txt"));
  // The three entries are the two links and the folder set up above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3)
      << "a temporary is left";
}

TEST(RipperTemporaryNamesTest, ATemporaryIsHiddenBesideItsFileWithARandomPartAndFitsBesideTheLongestFinalName) {
  // The longest final name allowed, so the size checks below meet the limit itself.
  const std::filesystem::path final = "/m/" + std::string(kMaxFinalNameBytes, 'x');
  const auto first = TemporaryPath(final);
  const auto second = TemporaryPath(final);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.parent_path(), final.parent_path());
  const std::string name = first.filename().string();
  // Exactly full: a dot, the final name, a dot, the random part and the working suffix use up the
  // whole limit. Lengthening any of them means lowering kMaxFinalNameBytes.
  EXPECT_EQ(name.size(), kMaxFileNameBytes);
  // The 2 counts the dots before and after the final name.
  EXPECT_EQ(name.substr(0, final.filename().string().size() + 2), "." + final.filename().string() + ".");
  const std::string random = name.substr(final.filename().string().size() + 2, kRandomPartBytes);
  EXPECT_EQ(random.find_first_not_of("0123456789abcdef"), std::string::npos) << random;
  EXPECT_EQ(name.substr(name.size() - kWorkingSuffix.size()), kWorkingSuffix);
  // Only the suffix changes and the random part stays, so the two temporaries of one file can be
  // matched. As the first name is already full, the prepared suffix may not be longer than the
  // working one.
  const auto prepared = SiblingTemporary(first, kPreparedSuffix).filename().string();
  EXPECT_EQ(prepared, name.substr(0, name.size() - kWorkingSuffix.size()) + std::string(kPreparedSuffix));
  EXPECT_LE(prepared.size(), kMaxFileNameBytes);
  EXPECT_LE(KeptPath(final).filename().string().size(), kMaxFileNameBytes);
}

}  // namespace
}  // namespace pelorin::ripper
