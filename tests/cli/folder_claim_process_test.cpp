// A rip's folder is its own, run as users run it: a second rip into a folder in use is turned
// away without touching it, and a rip that was killed leaves nothing the next one does not clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>

#include "cd/frame_sizes.h"
#include "disc_fixtures.h"
#include "emulator/description/description_file.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFinalNames = {"rip.cue", "rip.html", "rip.log", "rip.m3u", "track01.wav", "track02.wav"};

// The disc's audio from `start` to `end`, as the drive's description gives it.
std::vector<std::uint8_t> DiscBytes(const std::string& description, std::int32_t start, std::int32_t end) {
  std::string error;
  const auto loaded = emulator::LoadDescriptionFile(description, error);
  EXPECT_TRUE(loaded) << error;
  if (!loaded) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - start) * kFrameBytes);
  EXPECT_TRUE(loaded->disc->ReadStream(std::int64_t{start} * kFrameBytes, bytes.data(), bytes.size()));
  return bytes;
}

// What a folder holds: each name with its kind, size and change time, so that any touch shows.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat status {};
    lstat(entry.path().c_str(), &status);
    entries[entry.path().filename().string()] =
        std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
        std::to_string(status.st_ino) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
        std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_ctim.tv_nsec);
  }
  return entries;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& [name, what] : Snapshot(folder)) names.push_back(name);
  return names;
}

// Two tracks of `frames` each; the same seed gives the same audio whatever the drive's speed.
std::string Description(std::uint32_t seed, int frames, int speed) {
  return R"({"disc": {"tracks": [{"frames": )" + std::to_string(frames) + R"(}, {"frames": )" +
         std::to_string(frames) + R"(}], "seed": )" + std::to_string(seed) + R"(}, "profile": {"simulated_read_speed": )" +
         std::to_string(speed) + "}}";
}

void ExpectTheDiscsAudio(const fs::path& folder, const std::string& description, int frames) {
  EXPECT_TRUE(WavAudio(folder / "track01.wav") == DiscBytes(description, 0, frames)) << "track 1 is not the disc's";
  EXPECT_TRUE(WavAudio(folder / "track02.wav") == DiscBytes(description, frames, 2 * frames))
      << "track 2 is not the disc's";
}

TEST(CliFolderClaimProcessTest, ASecondRipIntoAFolderInUseIsTurnedAwayAndTouchesNothing) {
  TempDir dir;
  WriteText(dir.Path() / "first.json", Description(11, 900, 8));
  WriteText(dir.Path() / "second.json", Description(12, 900, 0));
  const fs::path out = dir.Path() / "out";
  RunningProcess first(PelorinArgs({"rip", "--image", dir.File("first.json"), "--out", out.string(), "--events"}));
  ASSERT_TRUE(first.WaitFor("\"event\":\"ExtractingFileStart\""));
  // Held still, so that what the second rip finds cannot change under it; a leftover planted now
  // would be removed by any rip that thought the folder its own.
  first.Signal(SIGSTOP);
  WriteText(out / "track09.wav.incomplete", "not the second rip's to remove");
  const auto before = Snapshot(out);
  const auto second = RunPelorin({"rip", "--image", dir.File("second.json"), "--out", out.string(), "--json"});
  EXPECT_EQ(second.status, 7);
  EXPECT_EQ(second.err, "pelorin: --out " + out.string() + ": in use by another rip\n");
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(Snapshot(out), before);
  first.Signal(SIGCONT);

  const auto done = first.Finish();
  EXPECT_EQ(done.status, 0) << done.err;
  ExpectTheDiscsAudio(out, dir.File("first.json"), 900);
  EXPECT_EQ(ReadText(out / "track09.wav.incomplete"), "not the second rip's to remove");

  // Once the first has ended the folder is free again, and the lock file stays for the next.
  const auto third = RunPelorin({"rip", "--image", dir.File("second.json"), "--out", out.string(), "--json"});
  EXPECT_EQ(third.status, 0) << third.err;
  ExpectTheDiscsAudio(out, dir.File("second.json"), 900);
  EXPECT_TRUE(fs::is_regular_file(out / ".pelorin.lock"));
}

TEST(CliFolderClaimProcessTest, TwoRipsStartedTogetherIntoOneFolderGiveOneRipWithItsOwnAudio) {
  TempDir dir;
  WriteText(dir.Path() / "a.json", Description(21, 600, 8));
  WriteText(dir.Path() / "b.json", Description(22, 600, 8));
  const fs::path out = dir.Path() / "out";
  RunningProcess a(PelorinArgs({"rip", "--image", dir.File("a.json"), "--out", out.string(), "--json"}));
  RunningProcess b(PelorinArgs({"rip", "--image", dir.File("b.json"), "--out", out.string(), "--json"}));
  const auto doneA = a.Finish();
  const auto doneB = b.Finish();
  // Which one wins is the system's choice; the other is turned away, and the winner's files are
  // its own disc's.
  ASSERT_NE(doneA.status == 7, doneB.status == 7) << doneA.err << doneB.err;
  const bool aWon = doneB.status == 7;
  const auto& won = aWon ? doneA : doneB;
  const auto& lost = aWon ? doneB : doneA;
  EXPECT_EQ(won.status, 0) << won.err;
  EXPECT_EQ(lost.err, "pelorin: --out " + out.string() + ": in use by another rip\n");
  ExpectTheDiscsAudio(out, dir.File(aWon ? "a.json" : "b.json"), 600);
}

TEST(CliFolderClaimProcessTest, ALockFileThatIsALinkOrNoFileIsRefusedAndNotFollowed) {
  TempDir dir;
  WriteText(dir.Path() / "disc.json", Description(31, 75, 0));
  WriteText(dir.Path() / "elsewhere", "untouched");
  struct Case {
    const char* what;
    void (*plant)(const fs::path& lockFile, const fs::path& elsewhere);
  } const cases[] = {
      {"a link to a file", [](const fs::path& lock, const fs::path& to) { fs::create_symlink(to, lock); }},
      {"a dangling link", [](const fs::path& lock, const fs::path& to) { fs::create_symlink(to.string() + "-not", lock); }},
      {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
      {"a FIFO", [](const fs::path& lock, const fs::path&) { mkfifo(lock.c_str(), 0600); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir.Path() / ("out" + std::to_string(n++));
    fs::create_directory(out);
    c.plant(out / ".pelorin.lock", dir.Path() / "elsewhere");
    const auto before = Snapshot(out);
    const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "--out", out.string(), "--json"});
    EXPECT_EQ(rip.status, 2);
    EXPECT_EQ(rip.err.rfind("pelorin: --out " + out.string() + ": cannot be locked for the rip (", 0), 0u) << rip.err;
    EXPECT_EQ(Snapshot(out), before);
    EXPECT_EQ(ReadText(dir.Path() / "elsewhere"), "untouched");
    EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere-not"));
  }
}

// Killed at each moment (or hung up: no rip stays to tidy up then either), then ripped again at full speed: the second rip removes and names what
// the first left, and no more (a link and a folder of temporary names stay, and what the link
// names is not touched), and its files are the disc's.
TEST(CliFolderClaimProcessTest, ARipIntoTheFolderOfAKilledRipRemovesWhatItLeftAndCompletes) {
  struct Moment {
    const char* what;
    std::vector<std::string> extra;  // options of the killed rip
    const char* marker;
    int waitMs;              // after the marker
    const char* finalFile;   // and then until this file of the rip has its final name
    int signal = SIGKILL;
  } const moments[] = {
      {"early, as the first file opens", {}, "\"event\":\"ExtractingFileStart\"", 0, nullptr},
      {"in the middle of a track", {}, "\"event\":\"ExtractingFileStart\"", 700, nullptr},
      {"as the second file opens", {}, "\"queue_id\":2", 0, nullptr},
      {"hung up in the middle of a track", {}, "\"event\":\"ExtractingFileStart\"", 700, nullptr, SIGHUP},
      {"after the audio, before the files take their names", {"--single-pass"}, "\"event\":\"ExtractionEnd\"", 0,
       nullptr},
      {"once the files have their names, while the sub-channel is read and the records written", {"--single-pass"},
       "\"event\":\"ExtractionEnd\"", 0, "track02.wav"},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.what);
    TempDir dir;
    WriteText(dir.Path() / "slow.json", Description(41, 600, 6));
    WriteText(dir.Path() / "fast.json", Description(41, 600, 0));
    WriteText(dir.Path() / "elsewhere", "untouched");
    const fs::path out = dir.Path() / "out";
    std::vector<std::string> args{"rip", "--image", dir.File("slow.json"), "--out", out.string(), "--events"};
    args.insert(args.end(), moment.extra.begin(), moment.extra.end());
    {
      RunningProcess killed(PelorinArgs(args));
      ASSERT_TRUE(killed.WaitFor(moment.marker));
      std::this_thread::sleep_for(std::chrono::milliseconds(moment.waitMs));
      for (int polls = 0; moment.finalFile != nullptr && !fs::exists(out / moment.finalFile) && polls < 20000; ++polls) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      killed.Signal(moment.signal);
      EXPECT_EQ(killed.Finish().status, -1);
    }
    // A final name the killed rip reached holds its whole track already.
    for (int track = 0; track < 2; ++track) {
      const fs::path file = out / ("track0" + std::to_string(track + 1) + ".wav");
      if (fs::exists(file)) {
        EXPECT_TRUE(WavAudio(file) == DiscBytes(dir.File("slow.json"), track * 600, (track + 1) * 600)) << file;
      }
    }
    if (moment.finalFile != nullptr) {
      EXPECT_TRUE(fs::exists(out / moment.finalFile)) << "the rip ended before its kill";
    }
    fs::create_symlink(dir.Path() / "elsewhere", out / "track07.wav.incomplete");
    fs::create_directory(out / ".track08.wav.incomplete.prepared");
    std::vector<std::string> left;
    for (const std::string& name : Names(out)) {
      const bool kept = name == ".pelorin.lock" || name == "track07.wav.incomplete" ||
                        name == ".track08.wav.incomplete.prepared" ||
                        std::find(kFinalNames.begin(), kFinalNames.end(), name) != kFinalNames.end();
      if (!kept) left.push_back(name);
    }
    if (moment.waitMs > 0) {
      EXPECT_FALSE(left.empty()) << "the kill came too late to leave anything";
    }

    const auto again = RunPelorin({"rip", "--image", dir.File("fast.json"), "--out", out.string(), "--json"});
    EXPECT_EQ(again.status, 0) << again.err;
    std::string said;
    for (std::size_t i = 0; i < left.size(); ++i) said += (i == 0 ? " " : ", ") + left[i];
    const std::string line = left.empty() ? std::string()
                                          : "pelorin: removed " + std::to_string(left.size()) +
                                                (left.size() == 1 ? " file" : " files") + " a stopped rip left:" + said +
                                                "\n";
    EXPECT_EQ(again.err, line);
    ExpectTheDiscsAudio(out, dir.File("fast.json"), 600);
    std::vector<std::string> expected = kFinalNames;
    expected.insert(expected.end(), {".pelorin.lock", ".track08.wav.incomplete.prepared", "track07.wav.incomplete"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(out), expected);
    EXPECT_TRUE(fs::is_symlink(out / "track07.wav.incomplete"));
    EXPECT_TRUE(fs::is_directory(out / ".track08.wav.incomplete.prepared"));
    EXPECT_EQ(ReadText(dir.Path() / "elsewhere"), "untouched");
  }
}

// Every temporary form the docs list, planted as a plain file, is removed and named; the same
// names as a link, a folder or a FIFO, names that only look alike, final names and what lies in a
// folder below stay as they are.
TEST(CliFolderClaimProcessTest, OnlyPlainFilesOfTheTemporaryFormsAreRemoved) {
  TempDir dir;
  WriteText(dir.Path() / "disc.json", Description(51, 150, 0));
  WriteText(dir.Path() / "elsewhere", "untouched");
  const fs::path out = dir.Path() / "out";
  fs::create_directories(out / "below");
  // The forms a rip works under now, and those earlier versions worked under.
  std::vector<std::string> temporaries = {
      ".track02.wav.0a1b2c3d.incomplete", ".05 Someone - A Title.flac.deadbeef.prepared",
      ".track03.flac.0123abcd.mending",   ".rip.cue.89abcdef.incomplete",
      "rip.cue.incomplete",               "rip.log.incomplete",
      "rip.m3u.incomplete",               ".track01.wav.incomplete.prepared",
      "track03.flac.incomplete.mending",  "track04.flac.metadata_edit",
  };
  // A track a rip could not complete is kept under NAME.incomplete on purpose, for the user.
  const std::vector<std::string> lookAlikes = {
      "notes.incomplete", ".wav.incomplete",       "track09.wav",       "track01.wav.incomplete.bak",
      ".hidden.prepared", "rip.txt.incomplete",    "track01.wav.prepared", "flac.metadata_edit",
      "track02.wav.incomplete", "x.mp3.incomplete", ".track02.wav.0A1B2C3D.incomplete",
      ".track02.wav.0a1b2c3.incomplete",
  };
  for (const auto& name : temporaries) WriteText(out / name, "left");
  for (const auto& name : lookAlikes) WriteText(out / name, "kept");
  WriteText(out / "below" / "track01.wav.incomplete", "kept");
  fs::create_symlink(dir.Path() / "elsewhere", out / "track05.wav.incomplete");
  fs::create_directory(out / "track06.flac.incomplete.mending");
  ASSERT_EQ(mkfifo((out / "track07.mp3.incomplete").c_str(), 0600), 0);

  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "--tracks", "1", "--out", out.string()});
  EXPECT_EQ(rip.status, 0) << rip.err;
  std::sort(temporaries.begin(), temporaries.end());
  std::string said;
  for (const auto& name : temporaries) said += (said.empty() ? " " : ", ") + name;
  EXPECT_EQ(rip.err, "pelorin: removed 10 files a stopped rip left:" + said + "\n");
  // Those of the rip's own names are its files now, put in place since.
  for (const auto& name : temporaries) EXPECT_FALSE(fs::exists(fs::symlink_status(out / name))) << name;
  for (const auto& name : lookAlikes) EXPECT_EQ(ReadText(out / name), "kept") << name;
  EXPECT_EQ(ReadText(out / "below" / "track01.wav.incomplete"), "kept");
  EXPECT_TRUE(fs::is_symlink(out / "track05.wav.incomplete"));
  EXPECT_TRUE(fs::is_directory(out / "track06.flac.incomplete.mending"));
  EXPECT_TRUE(fs::is_fifo(out / "track07.mp3.incomplete"));
  EXPECT_EQ(ReadText(dir.Path() / "elsewhere"), "untouched");
  EXPECT_TRUE(WavAudio(out / "track01.wav") == DiscBytes(dir.File("disc.json"), 0, 150));
}

}  // namespace
}  // namespace pelorin::testing
