// Real programs on a virtual drive through the preload library: our probe, the tool's own SG_IO
// path with PELORIN_DRIVES=D=/dev/sr0, and the peers Debian packages (skipped when missing),
// each rip checked against the disc byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_process.h"
#include "emulator/description/description_file.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kCleanDisc[] = R"({"disc": {"tracks": [{"frames": 900}, {"frames": 750}, {"frames": 600}], "seed": 5}})";
// Jitter both ways and a frame that fails twice before it reads.
constexpr char kFaultyDisc[] = R"({"disc": {"tracks": [{"frames": 900}, {"frames": 750}, {"frames": 600}], "seed": 5},
  "faults": {"jitter": [{"first_frame": 300, "end_frame": 320, "shift_bytes": 8, "reads": 3},
                        {"first_frame": 1200, "end_frame": 1210, "shift_bytes": -12, "reads": 2}],
             "read_errors": [{"first_frame": 1700, "failing_attempts": 2}]}})";
// Pregaps, an ISRC and a catalogue number, on a drive that reads raw P-W sub-channel data.
constexpr char kPregapDisc[] = R"({"disc": {"tracks": [{"frames": 900}, {"frames": 750, "pregap_frames": 150},
  {"frames": 600, "pregap_frames": 75, "isrc": "GBAYE6700149"}], "seed": 5, "catalog": "4006381333931"},
  "profile": {"capabilities": ["read_cdr", "read_cdrw", "audio_play", "multi_session", "cdda_commands",
                               "accurate_cdda", "rw_subchannel", "isrc", "upc", "lock", "eject"]}})";

std::string Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir.File(name)) << text;
  return dir.File(name);
}

std::vector<std::uint8_t> Bytes(const fs::path& path, std::size_t skip = 0) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(skip, bytes.size())));
  return bytes;
}

// The audio of a WAV file: what follows its "data" chunk header.
std::vector<std::uint8_t> WavAudio(const fs::path& path) {
  const auto bytes = Bytes(path);
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::size_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (std::size_t{bytes[at + 7]} << 24);
    if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), "data")) {
      return {bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
              bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 8 + size))};
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// Track n (from 1) as a ripper that starts at each track's INDEX 01 reads it: up to the next one.
std::vector<std::uint8_t> TrackOnDisc(const std::string& description, int n) {
  std::string error;
  const auto loaded = emulator::LoadDescriptionFile(description, error);
  EXPECT_TRUE(loaded) << error;
  const auto& tracks = loaded->disc->Tracks();
  const std::int32_t start = tracks[static_cast<std::size_t>(n - 1)].start;
  const std::int32_t end = n < static_cast<int>(tracks.size()) ? tracks[static_cast<std::size_t>(n)].start : loaded->disc->LeadOut();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - start) * 2352);
  loaded->disc->ReadStream(std::int64_t{start} * 2352, bytes.data(), bytes.size());
  return bytes;
}

bool Installed(const std::string& program) { return ::access(("/usr/bin/" + program).c_str(), X_OK) == 0; }

// A sanitized tool loads the uninstrumented library after its runtime, which the address
// sanitizer would refuse by default; the library never allocates behind the runtime's back
// (it calls the same malloc), so the order does not matter to it.
std::string SanitizerOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (given != nullptr ? std::string(given) + ":" : "") + "verify_asan_link_order=0";
}

std::vector<std::string> PreloadEnvironment(const std::string& node, const std::string& image, const std::string& report) {
  return {std::string("LD_PRELOAD=") + PELORIN_VDRIVE_LIBRARY, "PELORIN_VDRIVE_NODE=" + node,
          "PELORIN_VDRIVE_IMAGE=" + image, "PELORIN_VDRIVE_REPORT=" + report, SanitizerOptions()};
}

// `pelorin vdrive --image IMAGE --report REPORT -- env -C DIR PROGRAM...`: the peers write into
// their current folder, which env sets without a shell.
ProcessResult RunOnVirtualDrive(const std::string& image, const fs::path& dir, const std::string& report,
                                const std::vector<std::string>& program) {
  std::vector<std::string> args{"vdrive", "--image", image, "--report", report, "--", "env", "-C", dir.string()};
  args.insert(args.end(), program.begin(), program.end());
  return RunPelorin(args);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PreloadedNode, OnlyTheNodeIsEmulatedAndDescriptorsBehave) {
  TempDir dir;
  const std::string image = Write(dir, "clean.json", kCleanDisc);
  const auto run = RunProcess({PELORIN_VDRIVE_PROBE, "/dev/pelorin-vdrive-sr7", "3"},
                              PreloadEnvironment("/dev/pelorin-vdrive-sr7", image, dir.File("report.jsonl")));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("0 failed"), std::string::npos) << run.out;

  // Without a node the library stands in for nothing.
  const auto without = RunProcess({PELORIN_VDRIVE_PROBE, "/dev/pelorin-vdrive-sr7", "3"},
                                  {std::string("LD_PRELOAD=") + PELORIN_VDRIVE_LIBRARY, "PELORIN_VDRIVE_IMAGE=" + image,
                                   SanitizerOptions()});
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.out.find("FAIL the node opens"), std::string::npos) << without.out;
}

// A number given back, replaced or inherited is what the system says it is, never the node
// left over: the next file opened on it is the file (not EIO, not a CD drive).
TEST(PreloadedNode, ANumberGivenBackIsTheNextFilesWhicheverWayItWasGivenBack) {
  TempDir dir;
  const std::string image = Write(dir, "clean.json", kCleanDisc);
  const std::string file = Write(dir, "ordinary.txt", "ordinary\n");
  const auto run = RunProcess({PELORIN_VDRIVE_DESCRIPTOR_PROBE, "/dev/pelorin-vdrive-sr7", file},
                              PreloadEnvironment("/dev/pelorin-vdrive-sr7", image, dir.File("report.jsonl")));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("0 failed"), std::string::npos) << run.out << run.err;
}

// What a user sees first: coreutils' stat and ls (which ask statx, and ls the extended
// attributes too) of the node and of another file.
TEST(PreloadedNode, CoreutilsStatAndLsShowTheBlockDevice) {
  if (!Installed("stat") || !Installed("ls")) GTEST_SKIP() << "coreutils is not installed";
  TempDir dir;
  const std::string image = Write(dir, "clean.json", kCleanDisc);
  const auto environment = PreloadEnvironment("/dev/pelorin-vdrive-sr7", image, dir.File("report.jsonl"));
  const auto stat = RunProcess({"/usr/bin/stat", "--format=%n|%F|%t:%T|%a|%s", "/dev/pelorin-vdrive-sr7", "/dev/null"}, environment);
  EXPECT_EQ(stat.status, 0) << stat.err;
  EXPECT_EQ(stat.out, "/dev/pelorin-vdrive-sr7|block special file|b:7|660|0\n/dev/null|character special file|1:3|666|0\n")
      << stat.err;
  const auto ls = RunProcess({"/usr/bin/ls", "-l", "/dev/pelorin-vdrive-sr7"}, environment);
  EXPECT_EQ(ls.status, 0) << ls.err;
  EXPECT_EQ(ls.err, "");
  EXPECT_EQ(ls.out.rfind("brw-rw---- 1 ", 0), 0u) << ls.out;
  EXPECT_NE(ls.out.find(" 11, 7 "), std::string::npos) << ls.out;
}

// Python as programs written in it reach a drive: stat, os.open and ioctl, a buffered open, and a
// subprocess, which closes every descriptor in a child that shares the parent's memory (vfork).
constexpr char kPythonProgram[] = R"(
import errno, fcntl, os, stat, subprocess, sys
node, ordinary = sys.argv[1], sys.argv[2]
CDROM_DRIVE_STATUS, CDS_DISC_OK = 0x5326, 4
info = os.stat(node)
print("stat", stat.S_ISBLK(info.st_mode), os.major(info.st_rdev), os.minor(info.st_rdev))
fd = os.open(node, os.O_RDONLY | os.O_NONBLOCK)
print("status", fcntl.ioctl(fd, CDROM_DRIVE_STATUS, 0) == CDS_DISC_OK)
subprocess.run(["/bin/true"], check=True)
print("after a subprocess", fcntl.ioctl(fd, CDROM_DRIVE_STATUS, 0) == CDS_DISC_OK)
with open(node, "rb", buffering=0) as drive:
    try:
        drive.read(2048)
    except OSError as error:
        print("read", errno.errorcode[error.errno])
os.close(fd)
reused = os.open(ordinary, os.O_RDONLY)
print("reused", reused == fd, os.read(reused, 64))
)";

TEST(PreloadedNode, PythonKeepsTheNodeAcrossASubprocess) {
  if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  const std::string image = Write(dir, "clean.json", kCleanDisc);
  const std::string file = Write(dir, "ordinary.txt", "ordinary\n");
  const auto run = RunProcess({"/usr/bin/python3", "-c", kPythonProgram, "/dev/pelorin-vdrive-sr7", file},
                              PreloadEnvironment("/dev/pelorin-vdrive-sr7", image, dir.File("report.jsonl")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "stat True 11 7\nstatus True\nafter a subprocess True\nread EIO\nreused True b'ordinary\\n'\n") << run.err;
}

// The tool's real-drive path, request building, SG_IO, sense, end to end through the node: the
// same files as a rip from the in-process virtual drive, and the disc's bytes.
TEST(PreloadedNode, PelorinsSgIoPathRipsWhatTheInProcessDriveRips) {
  for (const char* description : {kCleanDisc, kFaultyDisc}) {
    TempDir dir;
    const std::string image = Write(dir, "disc.json", description);
    const std::string report = dir.File("report.jsonl");
    auto environment = PreloadEnvironment("/dev/sr0", image, report);
    environment.push_back("PELORIN_DRIVES=D=/dev/sr0");
    const auto node = RunPelorin({"rip", "--offline", "--out", dir.File("node")}, environment);
    ASSERT_EQ(node.status, 0) << node.out << node.err;
    const auto direct = RunPelorin({"rip", "--offline", "--image", image, "--out", dir.File("direct")});
    ASSERT_EQ(direct.status, 0) << direct.err;
    for (int n = 1; n <= 3; ++n) {
      const std::string name = "track0" + std::to_string(n) + ".wav";
      const auto ripped = Bytes(dir.Path() / "node" / name);
      EXPECT_EQ(ripped, Bytes(dir.Path() / "direct" / name)) << name;
      EXPECT_TRUE(WavAudio(dir.Path() / "node" / name) == TrackOnDisc(image, n)) << name;
    }
    const std::string lines = Slurp(report);
    EXPECT_NE(lines.find("\"program\": \"pelorin\""), std::string::npos) << lines;
  }
}

TEST(Peers, CdParanoiaRipsTheDiscAndRepairsTheDrivesFaults) {
  if (!Installed("cd-paranoia")) GTEST_SKIP() << "cd-paranoia (Debian package cd-paranoia) is not installed";
  struct Case {
    const char* description;
    bool faulty;
  };
  for (const Case c : {Case{kCleanDisc, false}, Case{kFaultyDisc, true}}) {
    TempDir dir;
    const std::string image = Write(dir, "disc.json", c.description);
    const auto run = RunOnVirtualDrive(image, dir.Path(), dir.File("report.jsonl"), {"cd-paranoia", "-d", "/dev/sr0", "-B", "-e"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (int n = 1; n <= 3; ++n) {
      EXPECT_TRUE(WavAudio(dir.Path() / ("track0" + std::to_string(n) + ".cdda.wav")) == TrackOnDisc(image, n)) << n;
    }
    // -e reports every correction: the jitter it found, and the drive saw the two failed reads.
    EXPECT_EQ(run.err.find("[jitter]") != std::string::npos, c.faulty) << run.err;
    EXPECT_EQ(Slurp(dir.File("report.jsonl")).find("\"failed_commands\": 2,") != std::string::npos, c.faulty);
  }
}

TEST(Peers, CdparanoiaRipsTheDisc) {
  if (!Installed("cdparanoia")) GTEST_SKIP() << "cdparanoia is not installed";
  TempDir dir;
  const std::string image = Write(dir, "disc.json", kCleanDisc);
  const auto run = RunOnVirtualDrive(image, dir.Path(), dir.File("report.jsonl"), {"cdparanoia", "-d", "/dev/sr0", "-B"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(WavAudio(dir.Path() / ("track0" + std::to_string(n) + ".cdda.wav")) == TrackOnDisc(image, n)) << n;
  }
}

TEST(Peers, IcedaxRipsTheDisc) {
  if (!Installed("icedax")) GTEST_SKIP() << "icedax is not installed";
  TempDir dir;
  const std::string image = Write(dir, "disc.json", kCleanDisc);
  const auto run = RunOnVirtualDrive(image, dir.Path(), dir.File("report.jsonl"), {"icedax", "dev=/dev/sr0", "-B", "-t", "1+3"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(WavAudio(dir.Path() / ("audio_0" + std::to_string(n) + ".wav")) == TrackOnDisc(image, n)) << n;
  }
}

TEST(Peers, CdrdaoReadsTheTracksPregapsAndCodes) {
  if (!Installed("cdrdao")) GTEST_SKIP() << "cdrdao is not installed";
  TempDir dir;
  const std::string image = Write(dir, "disc.json", kPregapDisc);
  const auto run = RunOnVirtualDrive(image, dir.Path(), dir.File("report.jsonl"),
                                     {"cdrdao", "read-toc", "--device", "/dev/sr0", "disc.toc"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string toc = Slurp(dir.File("disc.toc"));
  // The pregap of each track belongs to the file of the track before, and START marks it.
  for (const char* line : {"CATALOG \"4006381333931\"", "FILE \"data.wav\" 0 00:12:00",
                           "FILE \"data.wav\" 00:12:00 00:12:00\nSTART 00:02:00",
                           "ISRC \"GBAYE6700149\"\nFILE \"data.wav\" 00:24:00 00:09:00\nSTART 00:01:00"}) {
    EXPECT_NE(toc.find(line), std::string::npos) << line << "\n" << toc;
  }
}

// What cdrdao finds (pregaps as START, later indexes as INDEX, ISRCs, the catalogue number) is
// what the tool's rip, through the same node, takes from the Q that came with its audio, and what
// `toc --scan` finds by its search: on a drive that claims raw P-W, and on one that gives only
// formatted Q. cdrdao, left to guess, keeps the formatted Q of the second kind in its raw P-W
// objects and reads garbage (ISRCs like "D00000000000", no pregaps), so it is told that the drive
// gives Q formatted, in BCD, as it answers.
TEST(Peers, CdrdaoAndTheToolFindTheSamePregapsIndexesAndCodes) {
  if (!Installed("cdrdao")) GTEST_SKIP() << "cdrdao is not installed";
  struct Drive {
    const char* capabilities;
    std::vector<std::string> cdrdaoOptions;
  };
  for (const Drive& drive : {Drive{"\"rw_subchannel\", ", {}}, Drive{"", {"--driver", "generic-mmc:0x3"}}}) {
    SCOPED_TRACE(drive.capabilities);
    const std::string indexedDisc = std::string(R"({"disc": {"tracks": [{"frames": 900, "isrc": "USRC17607839"},
      {"frames": 750, "pregap_frames": 150, "indexes": [300]},
      {"frames": 600, "pregap_frames": 75, "isrc": "GBAYE6700149", "indexes": [150, 400]}], "seed": 5,
      "catalog": "4006381333931"},
      "profile": {"capabilities": ["read_cdr", "read_cdrw", "audio_play", "multi_session", "cdda_commands",
                                   "accurate_cdda", )") + drive.capabilities + R"("isrc", "upc", "lock", "eject"]}})";
    TempDir dir;
    const std::string image = Write(dir, "disc.json", indexedDisc);
    std::vector<std::string> cdrdaoArgs{"cdrdao", "read-toc", "--device", "/dev/sr0"};
    cdrdaoArgs.insert(cdrdaoArgs.end(), drive.cdrdaoOptions.begin(), drive.cdrdaoOptions.end());
    cdrdaoArgs.push_back("disc.toc");
    const auto read = RunOnVirtualDrive(image, dir.Path(), dir.File("report.jsonl"), cdrdaoArgs);
    ASSERT_EQ(read.status, 0) << read.err;
    // cdrdao's tracks: the pregap's length (START), the later indexes from INDEX 01 (INDEX), the ISRC.
    std::vector<std::string> cdrdao;
    std::istringstream toc(Slurp(dir.File("disc.toc")));
    std::string catalog;
    for (std::string line; std::getline(toc, line);) {
      if (line.rfind("CATALOG ", 0) == 0) catalog = line.substr(9, 13);
      if (line == "TRACK AUDIO") cdrdao.emplace_back();
      if (!cdrdao.empty() && (line.rfind("START ", 0) == 0 || line.rfind("INDEX ", 0) == 0 || line.rfind("ISRC ", 0) == 0)) {
        cdrdao.back() += line + "; ";
      }
    }
    const auto msf = [](std::int64_t frames) {
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(frames / 4500), static_cast<int>(frames / 75 % 60),
                    static_cast<int>(frames % 75));
      return std::string(text);
    };
    // The same, from the JSON of the tool's rip and of its scan.
    const auto tool = [&](const nlohmann::json& tracks, const char* pregapKey, const char* startKey) {
      std::vector<std::string> found;
      for (const auto& track : tracks) {
        // In cdrdao's order: the ISRC, then START, then INDEX.
        std::string text = track["isrc"].is_null() ? "" : "ISRC \"" + track["isrc"].get<std::string>() + "\"; ";
        const auto& pregap = track[pregapKey];
        const std::int64_t start = track["start"].get<std::int64_t>();
        if (!pregap.is_null() && track["number"] != 1) {
          text += "START " + msf(start - (pregap.is_object() ? pregap["start"] : pregap).get<std::int64_t>()) + "; ";
        }
        for (const auto& index : track["indexes"]) text += "INDEX " + msf(index[startKey].get<std::int64_t>() - start) + "; ";
        found.push_back(text);
      }
      return found;
    };
    auto environment = PreloadEnvironment("/dev/sr0", image, dir.File("report.jsonl"));
    environment.push_back("PELORIN_DRIVES=D=/dev/sr0");
    const auto rip = RunPelorin({"rip", "--offline", "--single-pass", "--json", "--out", dir.File("out")}, environment);
    ASSERT_EQ(rip.status, 0) << rip.err;
    const auto disc = nlohmann::json::parse(rip.out)["summary"]["disc"];
    const auto scan = RunPelorin({"toc", "--json", "--scan"}, environment);
    ASSERT_EQ(scan.status, 0) << scan.err;
    const auto scanned = nlohmann::json::parse(scan.out);
    EXPECT_EQ(cdrdao.size(), 3u);
    EXPECT_EQ(tool(disc["tracks"], "pregap_start", "start"), cdrdao);
    EXPECT_EQ(tool(scanned["tracks"], "pregap", "start"), cdrdao);
    EXPECT_EQ(catalog, "4006381333931");
    EXPECT_EQ(disc["catalog"], catalog);
    EXPECT_EQ(scanned["catalog"], catalog);
    EXPECT_NE(disc["subchannel"].get<std::string>().find("with the audio"), std::string::npos) << disc["subchannel"];
  }
}

TEST(Peers, WhipperListsTheDrive) {
  if (!Installed("whipper")) GTEST_SKIP() << "whipper is not installed";
  TempDir dir;
  const std::string image = Write(dir, "disc.json", kCleanDisc);
  const auto run = RunOnVirtualDrive(image, dir.Path(), dir.File("report.jsonl"), {"whipper", "drive", "list"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("drive: /dev/sr0, vendor: PELORIN , model: VIRTUAL CD-ROM"), std::string::npos) << run.out;
}

// A drive named by its node, as cd-paranoia's users name it, works wherever a letter does: the
// tool under the library finds no drive by itself (the node is in no listing of /dev), but
// `-d /dev/sr7` gives the node a letter and reads the disc through SG_IO; `drives` names it.
TEST(PreloadedNode, TheToolTakesADriveByItsNode) {
  TempDir dir;
  const std::string image = Write(dir, "clean.json", kCleanDisc);
  const std::string node = "/dev/pelorin-vdrive-sr7";
  const auto run = [&](const std::vector<std::string>& tool) {
    std::vector<std::string> program = PelorinArgs(tool);
    program.insert(program.begin(), {"env", "PELORIN_DRIVES=", SanitizerOptions()});
    std::vector<std::string> args{"vdrive", "--image", image, "--node", node, "--report", dir.File("report.jsonl"),
                                  "--"};
    args.insert(args.end(), program.begin(), program.end());
    return RunPelorin(args);
  };
  const auto toc = run({"toc", "-d", node, "--json"});
  ASSERT_EQ(toc.status, 0) << toc.out << toc.err;
  EXPECT_NE(toc.out.find("\"leadout\":2250"), std::string::npos) << toc.out;

  const auto rip = run({"rip", "-d", node, "--offline", "--single-pass", "-t", "2", "-o", dir.File("out")});
  EXPECT_EQ(rip.status, 0) << rip.out << rip.err;
  EXPECT_TRUE(fs::exists(dir.Path() / "out" / "track02.wav"));

  const auto missing = run({"toc", "-d", "/dev/pelorin-no-such-node"});
  EXPECT_EQ(missing.status, 3) << missing.err;
  EXPECT_NE(missing.err.find("--drive /dev/pelorin-no-such-node: No such file or directory"), std::string::npos)
      << missing.err;
}

// --eject, or eject = yes in pelorin.conf, opens the tray once every file of the rip is under its
// name; the drive's report shows the tray as the tool left it. A rip that left a file incomplete
// keeps its disc in, to be read again; --no-eject wins over the configuration.
TEST(PreloadedNode, TheTrayOpensAfterARipThatCompleted) {
  TempDir dir;
  const std::string clean = Write(dir, "clean.json", kCleanDisc);
  const std::string unreadable = Write(dir, "unreadable.json", R"({"disc": {"tracks": [{"frames": 900}], "seed": 5},
    "faults": {"read_errors": [{"first_frame": 400, "failing_attempts": "always"}]}})");
  fs::create_directories(dir.Path() / "ejecting" / "pelorin");
  std::ofstream(dir.Path() / "ejecting" / "pelorin" / "pelorin.conf") << "eject = yes\n";
  struct Case {
    const char* what;
    const std::string* image;
    std::vector<std::string> options;
    const char* configuration;  // XDG_CONFIG_HOME inside the test's folder, or none
    int status;
    const char* tray;
  } const cases[] = {
      {"no --eject", &clean, {}, nullptr, 0, "closed"},
      {"--eject", &clean, {"--eject"}, nullptr, 0, "open"},
      {"eject = yes", &clean, {}, "ejecting", 0, "open"},
      {"eject = yes, --no-eject", &clean, {"--no-eject"}, "ejecting", 0, "closed"},
      {"--eject, a file incomplete", &unreadable, {"--eject", "--retries", "1"}, nullptr, 5, "closed"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string report = dir.File("report" + std::to_string(++n) + ".jsonl");
    std::vector<std::string> tool{"rip", "-d", "/dev/sr0", "--offline", "--single-pass", "-t", "1",
                                  "-o", dir.File("out" + std::to_string(n))};
    tool.insert(tool.end(), c.options.begin(), c.options.end());
    std::vector<std::string> program = PelorinArgs(tool);
    program.insert(program.begin(), {"env", "PELORIN_DRIVES=", SanitizerOptions()});
    if (c.configuration != nullptr) program.insert(program.begin() + 1, "XDG_CONFIG_HOME=" + dir.File(c.configuration));
    std::vector<std::string> args{"vdrive", "--image", *c.image, "--report", report, "--"};
    args.insert(args.end(), program.begin(), program.end());
    const auto rip = RunPelorin(args);
    EXPECT_EQ(rip.status, c.status) << rip.out << rip.err;
    const auto lines = Slurp(report);
    EXPECT_NE(lines.find(std::string("\"tray\": \"") + c.tray + "\""), std::string::npos) << lines;
  }
}

}  // namespace
}  // namespace pelorin::testing
