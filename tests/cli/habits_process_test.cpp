// What a new user tries first, run as they would: --version, a command's help, the short
// options and an open-ended track list, a disk that fills up during a rip, and the progress line
// in a narrow and a wide terminal.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kThreeTracks =
    R"({"disc": {"tracks": [{"frames": 300}, {"frames": 400}, {"frames": 500}], "seed": 5}})";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CliHabitsProcessTest, VersionHelpOfACommandShortOptionsAndAnOpenEnd) {
  const auto version = RunPelorin({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("pelorin 1.", 0), 0u) << version.out;

  const auto help = RunPelorin({"help", "rip"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.out, "usage: pelorin rip")) << help.out;
  EXPECT_TRUE(Contains(help.out, "-t, --tracks LIST"));
  EXPECT_FALSE(Contains(help.out, "--max-offset"));
  EXPECT_EQ(RunPelorin({"rip", "--help"}).out, help.out);
  const auto unknown = RunPelorin({"help", "rpi"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "pelorin: help: unknown command 'rpi' (see 'pelorin help')\n");

  TempDir dir;
  WriteText(dir.Path() / "disc.json", kThreeTracks);
  const fs::path out = dir.Path() / "out";
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-t", "2-", "-o", out.string(), "-fwav",
                               "--offline", "--single-pass"});
  EXPECT_EQ(rip.status, 0) << rip.err;
  EXPECT_EQ(Names(out), (std::vector<std::string>{".pelorin.lock", "rip.cue", "rip.html", "rip.log", "rip.m3u", "track02.wav", "track03.wav"}));
}

// A tmpfs of a few hundred kilobytes, mounted for the test and gone after it.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=600k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// The disk fills up inside track 2: the rip says so in the system's words and stops making
// files, so nothing after it lies empty in the folder.
TEST(CliHabitsProcessTest, AFullDiskSaysWhyAndLeavesNoEmptyFiles) {
  TempDir dir;
  WriteText(dir.Path() / "disc.json", kThreeTracks);
  const SmallDisk disk(dir.Path() / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path out = dir.Path() / "disk" / "out";
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", out.string(), "--offline",
                               "--single-pass"});
  EXPECT_NE(rip.status, 0);
  EXPECT_TRUE(Contains(rip.err, "No space left on device")) << rip.err;
  EXPECT_TRUE(Contains(rip.err, ".incomplete: not written, since the disk became full (")) << rip.err;
  // Each file's line says in words what happened to it.
  EXPECT_TRUE(Contains(rip.out, "NO: cannot be written: No space left on device\n")) << rip.out;
  EXPECT_TRUE(Contains(rip.out, "NO: not written: the disk was full\n")) << rip.out;
  const auto names = Names(out);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.starts_with(".track03.wav."); }), 0)
      << "an empty file was made";
  for (const auto& name : names) {
    if (name == ".pelorin.lock") continue;  // the folder's lock is empty by nature
    EXPECT_GT(fs::file_size(out / name), 0u) << name;
  }
}

// The screen tmux shows for a pane of `columns`, once `until` is on it or the rip is over.
class TmuxPane {
 public:
  TmuxPane(const fs::path& socket, int columns, const std::vector<std::string>& command) : socket_(socket.string()) {
    std::string line;
    for (const auto& word : command) line += "'" + word + "' ";
    started_ = RunProcess({"tmux", "-S", socket_, "new-session", "-d", "-x", std::to_string(columns), "-y", "20",
                           line + "; echo RIP-OVER; sleep 60"},
                          ToolEnvironment({"TERM=xterm"}))
                   .status == 0;
  }
  ~TmuxPane() {
    if (started_) RunProcess({"tmux", "-S", socket_, "kill-server"});
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool Started() const { return started_; }

  std::string WaitFor(const std::string& until) {
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      screen = RunProcess({"tmux", "-S", socket_, "capture-pane", "-p"}).out;
      if (Contains(screen, until) || Contains(screen, "RIP-OVER")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
  }

 private:
  std::string socket_;
  bool started_ = false;
};

// The line is redrawn in place: one line on the screen however many times it changed, never
// reaching the terminal's last column, with the time the rip has taken and the time it still
// needs. A disc read at 20x gives the estimate time to appear.
TEST(CliHabitsProcessTest, TheProgressLineFitsANarrowAndAWideTerminal) {
  if (RunProcess({"tmux", "-V"}).status != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  WriteText(dir.Path() / "slow.json",
            R"({"disc": {"tracks": [{"frames": 1500}, {"frames": 1500}], "seed": 5},
                "profile": {"simulated_read_speed": 20}})");
  struct Case {
    int columns;
    std::vector<std::string> shown;
  } const cases[] = {
      {50, {"elapsed", "left"}},
      {120, {"[#", "x  jitter 0  retries 0", "elapsed", "left"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    TmuxPane pane(dir.Path() / ("tmux-" + std::to_string(c.columns)), c.columns,
                  PelorinArgs({"rip", "--image", dir.File("slow.json"), "-o",
                               (dir.Path() / ("out-" + std::to_string(c.columns))).string(),
                               "--offline", "--single-pass"}));
    ASSERT_TRUE(pane.Started());
    const std::string screen = pane.WaitFor("left");
    std::istringstream lines(screen);
    int progressLines = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!Contains(line, "track 0") || !Contains(line, "%")) continue;
      ++progressLines;
      EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns)) << line;
      for (const auto& part : c.shown) EXPECT_TRUE(Contains(line, part)) << line;
    }
    EXPECT_EQ(progressLines, 1) << screen;
  }
}

}  // namespace
}  // namespace pelorin::testing
