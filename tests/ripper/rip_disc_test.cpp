// The ripper's front door, in the process: what a rip on a virtual drive returns and leaves
// beside its files, and how a request it cannot meet is refused, naming the field in the
// ripper's words and leaving the caller to name its option.
#include "ripper/rip_disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/control_rig.h"
#include "platform/folder_lock.h"
#include "support/file_contents.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

class QuietObserver final : public RipDiscObserver {
 public:
  void Warning(const std::string& text) override { warnings.push_back(text); }
  void Notice(const std::string& text) override { notices.push_back(text); }
  void Starting(const std::string& status, const std::vector<std::string>&) override { musicBrainz = status; }
  void RunStarted() override {}
  void FileStarted(const FileProgress&) override {}
  void Status(std::int32_t, std::int32_t, const FileProgress*) override {}
  void FileEnded() override {}
  void RunEnded() override {}
  bool StopRequested() override { return false; }

  std::vector<std::string> warnings;
  std::vector<std::string> notices;
  std::string musicBrainz;
};

struct Door {
  Door() : control(rig.Control()) {
    control.OpenDrive(0);
    request.files.outDir = dir.Path() / "album";
    request.offline = true;
    request.words.offline = "--offline";
  }

  RipDiscOutcome Rip() {
    const auto disc = ReadDiscLayout(control);
    EXPECT_TRUE(disc.has_value());
    return RipDisc(control, rig.Host(), *disc, request, observer);
  }

  testing::TempDir dir;
  // No remembered offsets from the developer's home.
  testing::ScopedEnv config{"XDG_CONFIG_HOME", (dir.Path() / "config").string()};
  testing::ControlRig rig{{{'D', testing::AudioDrive()}}};
  CPelorinCtrl& control;
  RipDiscRequest request;
  QuietObserver observer;
};

TEST(RipperRipDiscTest, ARipLeavesItsFilesAndRecordsAndSaysWhatItDid) {
  Door door;
  const RipDiscOutcome outcome = door.Rip();
  ASSERT_FALSE(outcome.failure) << outcome.failure->message;
  const RipSummary& summary = outcome.done.summary;
  ASSERT_EQ(summary.files.size(), 3u);
  for (const FileResult& file : summary.files) {
    EXPECT_TRUE(file.Complete()) << file.writtenAs;
    EXPECT_TRUE(std::filesystem::exists(file.writtenAs)) << file.writtenAs;
  }
  EXPECT_EQ(outcome.done.verdict.kind, RipVerdict::Kind::Proven) << outcome.done.verdict.why;
  // The plan's offset is the one the record reports, with where it came from.
  EXPECT_EQ(summary.setup.readOffset.samples, 0);
  EXPECT_EQ(summary.setup.readOffset.source, OffsetSource::None);
  // The records quote the caller's words for its choices.
  EXPECT_EQ(door.observer.musicBrainz, "not asked (--offline)");
  EXPECT_EQ(summary.setup.accurateRipLookup, "not verified: offline (--offline)");
  const auto log = testing::ReadWholeFile(summary.log);
  EXPECT_NE(std::string(log.begin(), log.end()).find("Read offset:     0 samples (none)\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(summary.cueSheet));
  EXPECT_TRUE(std::filesystem::exists(door.dir.Path() / "album" / "rip.m3u"));
}

TEST(RipperRipDiscTest, ARequestItCannotMeetIsRefusedNamingTheFieldBeforeAnyFileIsMade) {
  struct Case {
    const char* what;
    void (*ask)(RipDiscRequest&);
    RipDiscFailure::Kind kind;
    RequestField field;
    const char* startsWith;
  } const cases[] = {
      {"a track the disc lacks", [](RipDiscRequest& r) { r.files.tracks = {9}; }, RipDiscFailure::Kind::Request,
       RequestField::Tracks, "tracks: track 9 is not on the disc"},
      {"a range past the disc", [](RipDiscRequest& r) { r.files.range = FrameRange{0, 99999}; },
       RipDiscFailure::Kind::Request, RequestField::Range, "range 0:99999: the disc ends at frame"},
      {"a release while offline", [](RipDiscRequest& r) { r.release = "abc"; }, RipDiscFailure::Kind::Request,
       RequestField::Release, "release needs MusicBrainz, which --offline does not ask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door door;
    c.ask(door.request);
    const RipDiscOutcome outcome = door.Rip();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind, c.kind);
    EXPECT_EQ(outcome.failure->field, c.field);
    EXPECT_EQ(outcome.failure->message.rfind(c.startsWith, 0), 0u) << outcome.failure->message;
    EXPECT_FALSE(std::filesystem::exists(door.dir.Path() / "album"));
  }
}

// The lock is the folder's, not the process's: one held by anyone else, here the caller itself,
// keeps the rip out before it makes or removes anything, and before any audio is read.
TEST(RipperRipDiscTest, AFolderSomeoneElseHoldsIsRefusedBeforeAnythingIsMadeOrRemoved) {
  Door door;
  const std::filesystem::path folder = door.dir.Path() / "album";
  std::filesystem::create_directories(folder);
  const auto held = platform::LockFolder(folder / ".pelorin.lock");
  ASSERT_EQ(held.state, platform::FolderLockAttempt::State::Held) << held.error;
  std::ofstream(folder / "track01.wav.incomplete") << "a rip's, still running";
  const RipDiscOutcome outcome = door.Rip();
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->kind, RipDiscFailure::Kind::FolderInUse);
  EXPECT_EQ(outcome.failure->field, RequestField::Folder);
  EXPECT_EQ(outcome.failure->message, "folder " + folder.string() + ": in use by another rip");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  EXPECT_TRUE(std::filesystem::exists(folder / "track01.wav.incomplete"));
  EXPECT_TRUE(door.observer.warnings.empty());
}

}  // namespace
}  // namespace pelorin::ripper
