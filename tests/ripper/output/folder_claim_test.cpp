// The claim of a rip's folder when the names make folders inside it: each is made without
// following a link, and what a killed rip left is cleared there as in the folder itself.
#include "ripper/output/folder_claim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

TEST(RipperFolderClaimTest, SubfoldersAreMadeAndClearedOfWhatAKilledRipLeft) {
  testing::TempDir dir;
  const fs::path out = dir.Path() / "out";
  const fs::path album = out / "Artist - Album";
  fs::create_directories(album / "CD 1");
  const fs::path outside = dir.Path() / "outside";
  fs::create_directories(outside);
  Touch(outside / ".kept.wav.0123abcd.incomplete");
  Touch(album / ".01 a.flac.0123abcd.incomplete");
  Touch(album / "CD 1" / ".02 b.wav.89abcdef.prepared");
  Touch(out / ".rip.cue.00000000.incomplete");
  Touch(album / "01 a.flac");              // a final name
  Touch(album / "02 b.flac.incomplete");   // a track kept for the user
  fs::create_symlink(outside / ".kept.wav.0123abcd.incomplete", album / ".03 c.wav.0123abcd.incomplete");
  fs::create_directories(out / "Other");
  Touch(out / "Other" / ".x.wav.0123abcd.incomplete");  // no folder of this rip's: not looked in

  const FolderClaim claim = ClaimFolder(out, {"Artist - Album", "Artist - Album/CD 1", "New", "New/Deeper"});
  ASSERT_EQ(claim.state, FolderClaim::State::Held) << claim.error;
  EXPECT_EQ(claim.removed, (std::vector<std::string>{".rip.cue.00000000.incomplete",
                                                     "Artist - Album/.01 a.flac.0123abcd.incomplete",
                                                     "Artist - Album/CD 1/.02 b.wav.89abcdef.prepared"}));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "New" / "Deeper")));
  EXPECT_TRUE(fs::exists(album / "01 a.flac"));
  EXPECT_TRUE(fs::exists(album / "02 b.flac.incomplete"));
  EXPECT_TRUE(fs::is_symlink(album / ".03 c.wav.0123abcd.incomplete"));
  EXPECT_TRUE(fs::exists(outside / ".kept.wav.0123abcd.incomplete"));
  EXPECT_TRUE(fs::exists(out / "Other" / ".x.wav.0123abcd.incomplete"));
  EXPECT_TRUE(LeftoversNotice(claim.removed).find("Artist - Album/CD 1/.02 b.wav") != std::string::npos);
}

// A link planted where a folder of the names goes is never followed, whatever it points at, and
// neither is anything that is not a folder taken for one: the claim is refused and the lock let go.
TEST(RipperFolderClaimTest, ALinkOrAFileWhereASubfolderGoesIsRefused) {
  struct Case {
    const char* what;
    const char* planted;  // inside the rip's folder
    std::vector<fs::path> subfolders;
    const char* reason;
  } const cases[] = {
      {"a link to a folder outside", "Album", {"Album"}, "is a symbolic link, which a rip never follows"},
      {"a link one folder down", "Artist/Album", {"Artist", "Artist/Album"}, "is a symbolic link"},
      {"a dangling link", "Gone", {"Gone"}, "is a symbolic link"},
      {"a file", "Plain", {"Plain"}, "not a folder that can be made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const fs::path out = dir.Path() / "out";
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    const fs::path planted = out / c.planted;
    fs::create_directories(planted.parent_path());
    if (std::string(c.what) == "a file") {
      Touch(planted);
    } else if (std::string(c.what) == "a dangling link") {
      fs::create_symlink(dir.Path() / "nowhere", planted);
    } else {
      fs::create_directory_symlink(outside, planted);
    }
    FolderClaim claim = ClaimFolder(out, c.subfolders);
    EXPECT_EQ(claim.state, FolderClaim::State::Unusable);
    EXPECT_NE(claim.error.find(c.reason), std::string::npos) << claim.error;
    EXPECT_EQ(claim.error.rfind("folder " + out.string() + "/", 0), 0u) << claim.error;
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(dir.Path() / "nowhere"));
    // The lock went with the refusal: the next claim takes it.
    fs::remove(planted);
    EXPECT_EQ(ClaimFolder(out, c.subfolders).state, FolderClaim::State::Held);
  }
}

}  // namespace
}  // namespace pelorin::ripper
