// The rip's folder as a hostile world leaves it: links planted at every name the rip writes,
// titles far longer than a name can be, and a disk with room for about one track.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "disc_fixtures.h"
#include "ripper/output/safe_name.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kTwoTracks = R"({"disc": {"tracks": [{"frames": 300}, {"frames": 400}], "seed": 5}})";

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

enum class Plant { LinkToAFile, DanglingLink, HardLink };

// A folder outside the rip's, with one file someone cares about, and a place a dangling link
// points at.
struct Outside {
  explicit Outside(const fs::path& at) : folder(at), victim(at / "victim.txt"), ghost(at / "ghost.txt") {
    fs::create_directories(folder);
    WriteText(victim, "not the rip's");
  }
  void PlantAt(const fs::path& name, Plant plant) const {
    switch (plant) {
      case Plant::LinkToAFile: fs::create_symlink(victim, name); break;
      case Plant::DanglingLink: fs::create_symlink(ghost, name); break;
      case Plant::HardLink: fs::create_hard_link(victim, name); break;
    }
  }
  // Nothing outside was created, truncated or written.
  void ExpectUntouched() const {
    EXPECT_EQ(ReadText(victim), "not the rip's");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"victim.txt"});
  }
  fs::path folder, victim, ghost;
};

const char* PlantName(Plant plant) {
  switch (plant) {
    case Plant::LinkToAFile: return "a link to a file outside";
    case Plant::DanglingLink: return "a dangling link";
    case Plant::HardLink: return "a hard link to a file outside";
  }
  return "";
}

// The names a rip used to write while it worked, and the kept name of an incomplete track: a
// link at any of them is left alone, and the rip writes new files of its own.
TEST(CliRipFolderSafetyProcessTest, LinksAtTheNamesARipWorksUnderAreNeverWrittenThrough) {
  for (const char* format : {"wav", "flac", "mp3"}) {
    for (const Plant plant : {Plant::LinkToAFile, Plant::DanglingLink, Plant::HardLink}) {
      SCOPED_TRACE(std::string(format) + ", " + PlantName(plant));
      TempDir dir;
      WriteText(dir.Path() / "disc.json", kTwoTracks);
      const Outside outside(dir.Path() / "outside");
      const fs::path out = dir.Path() / "out";
      fs::create_directories(out);
      std::vector<std::string> planted;
      for (const char* track : {"track01", "track02"}) {
        const std::string name = std::string(track) + "." + format;
        planted.push_back(name + ".incomplete");
        planted.push_back("." + name + ".incomplete.prepared");
      }
      for (const char* record : {"rip.cue.incomplete", "rip.log.incomplete", "rip.m3u.incomplete"}) planted.push_back(record);
      for (const std::string& name : planted) outside.PlantAt(out / name, plant);

      const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", out.string(), "-f", format,
                                   "--offline", "--single-pass", "--json"});
      EXPECT_EQ(rip.status, 0) << rip.err;
      outside.ExpectUntouched();
      for (const char* name : {"rip.cue", "rip.html", "rip.log", "rip.m3u"}) EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / name))) << name;
      const json files = json::parse(rip.out)["summary"]["files"];
      ASSERT_EQ(files.size(), 2u);
      for (const json& file : files) {
        const fs::path path = file["file"].get<std::string>();
        EXPECT_EQ(file["written_as"], path.string());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
        EXPECT_EQ(fs::hard_link_count(path), 1u) << path;
      }
      // What was planted is as it was, but for hard links at the names earlier versions worked
      // under: plain files of a stopped rip's forms, which the next rip removes (the file they
      // shared stays as it was); nothing else is left beside the rip's files and its lock.
      std::vector<std::string> kept;
      for (const std::string& name : planted) {
        const bool keptTrack = name.front() != '.' && name.rfind("rip.", 0) != 0;
        if (plant != Plant::HardLink || keptTrack) kept.push_back(name);
      }
      std::vector<std::string> expected = kept;
      for (const std::string& name : std::vector<std::string>{".pelorin.lock", "rip.cue", "rip.html", "rip.log", "rip.m3u",
                                                               "track01." + std::string(format),
                                                               "track02." + std::string(format)}) {
        expected.push_back(name);
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Names(out), expected);
      for (const std::string& name : kept) {
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(out / name)), plant != Plant::HardLink) << name;
      }
    }
  }
}

// A final name that someone made a link: a symbolic one is refused with its reason and stays
// as it was; a hard link is a name like any other, replaced without touching the file it shared.
TEST(CliRipFolderSafetyProcessTest, ALinkAtAFinalNameIsRefusedOrReplacedNeverWrittenThrough) {
  const struct {
    const char* name;
  } finals[] = {{"track01.wav"}, {"rip.cue"}, {"rip.log"}, {"rip.m3u"}, {"rip.html"}};
  for (const auto& f : finals) {
    for (const Plant plant : {Plant::LinkToAFile, Plant::DanglingLink, Plant::HardLink}) {
      SCOPED_TRACE(std::string(f.name) + ", " + PlantName(plant));
      TempDir dir;
      WriteText(dir.Path() / "disc.json", kTwoTracks);
      const Outside outside(dir.Path() / "outside");
      const fs::path out = dir.Path() / "out";
      fs::create_directories(out);
      outside.PlantAt(out / f.name, plant);

      const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", out.string(), "--offline",
                                   "--single-pass"});
      outside.ExpectUntouched();
      if (plant == Plant::HardLink) {
        EXPECT_EQ(rip.status, 0) << rip.err;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / f.name)));
        EXPECT_EQ(fs::hard_link_count(out / f.name), 1u);
      } else {
        EXPECT_NE(rip.status, 0);
        EXPECT_TRUE(Contains(rip.out + rip.err, (out / f.name).string() + " is a symbolic link, which a rip never replaces"))
            << rip.out << rip.err;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(out / f.name)));
      }
      // Whatever could not take its name is left in the folder under a name of the rip's own.
      for (const std::string& name : Names(out)) {
        EXPECT_TRUE(name == f.name || fs::is_regular_file(fs::symlink_status(out / name))) << name;
      }
    }
  }
}

// A title and an artist of 400 characters of two bytes each (what CD-Text can carry), with the
// docs' own pattern: the track is written, under a name that fits with every temporary made from
// it, and that keeps the track number and the extension.
TEST(CliRipFolderSafetyProcessTest, AFourHundredCharacterTitleIsWrittenUnderANameThatFits) {
  TempDir dir;
  std::string title;
  for (int i = 0; i < 400; ++i) title += i % 2 == 0 ? "\xc3\xa9" : "\xc3\xb6";  // é, ö
  WriteBin(dir.Path() / "disc.bin", 450, 5);
  const std::string artist = "The Quiet Ensemble " + title;
  WriteText(dir.Path() / "disc.cue", "PERFORMER \"" + artist + "\"\nFILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"" +
                                         title + "\"\n    PERFORMER \"" + artist + "\"\n    INDEX 01 00:00:00\n");
  const fs::path out = dir.Path() / "out";
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.cue"), "-o", out.string(), "--offline", "--single-pass",
                               "--name", "{track} {artist} - {title}"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  std::vector<std::string> tracks;
  for (const std::string& name : Names(out)) {
    if (name.ends_with(".wav")) tracks.push_back(name);
  }
  ASSERT_EQ(tracks.size(), 1u) << rip.out;
  const std::string& name = tracks[0];
  EXPECT_LE(name.size(), 255u - 21u) << "no room for the temporary names";
  EXPECT_EQ(name.rfind("01 The Quiet Ensemble \xc3\xa9\xc3\xb6", 0), 0u) << name;
  EXPECT_TRUE(Contains(name, " - \xc3\xa9\xc3\xb6")) << name;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = ripper::Utf8SequenceAt(name, at);
    ASSERT_GT(length, 0u) << "cut inside a character at byte " << at;
    at += length;
  }
  EXPECT_EQ(fs::file_size(out / name), 44u + 450u * 2352u);
}

// A rip onto a tmpfs of `bytes`, mounted in a mount namespace of its own; the summary it prints,
// or nothing when the namespace or the mount could not be made.
ProcessResult RipOntoASmallDisk(const fs::path& disc, const fs::path& mountPoint, std::uint64_t bytes) {
  std::vector<std::string> args = {"unshare", "-rm", "sh", "-c",
                                   "mount -t tmpfs -o size=\"$0\" tmpfs \"$1\" || exit 99; shift; exec \"$@\"",
                                   std::to_string(bytes), mountPoint.string()};
  for (const std::string& arg : PelorinArgs({"rip", "--image", disc.string(), "-o", (mountPoint / "out").string(),
                                             "--offline", "--single-pass", "--json"})) {
    args.push_back(arg);
  }
  return RunProcess(args, ToolEnvironment({}));
}

// Around the room of one, two and all three tracks, and in steps of a page across the room of
// the whole rip, where taking storage ahead used to cost the track being written its room.
TEST(CliRipFolderSafetyProcessTest, MoreFreeSpaceNeverMeansFewerFilesKept) {
  TempDir dir;
  WriteText(dir.Path() / "disc.json", R"({"disc": {"tracks": [{"frames": 300}, {"frames": 400}, {"frames": 500}], "seed": 5}})");
  const fs::path mountPoint = dir.Path() / "disk";
  fs::create_directories(mountPoint);
  if (RunProcess({"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"", mountPoint.string()}).status != 0) {
    GTEST_SKIP() << "this machine makes no mount namespace for the test (unshare -rm, then mount -t tmpfs)";
  }
  const std::uint64_t wholeRip = 44 * 3 + (300 + 400 + 500) * 2352;
  std::vector<std::uint64_t> sizes;
  for (std::uint64_t bytes = 512 * 1024; bytes < wholeRip + 1024 * 1024; bytes += 160 * 1024) sizes.push_back(bytes);
  for (int page = -24; page <= 24; page += 3) sizes.push_back(wholeRip + static_cast<std::uint64_t>(page * 4096));
  std::sort(sizes.begin(), sizes.end());
  int keptBefore = 0;
  std::uint64_t sizeBefore = 0;
  for (const std::uint64_t bytes : sizes) {
    SCOPED_TRACE(std::to_string(bytes) + " bytes");
    const auto rip = RipOntoASmallDisk(dir.File("disc.json"), mountPoint, bytes);
    ASSERT_NE(rip.status, 99) << rip.err;
    const auto summary = json::parse(rip.out, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << rip.out << rip.err;
    int kept = 0;
    for (const json& file : summary["summary"]["files"]) kept += file["place"] == "final" ? 1 : 0;
    EXPECT_GE(kept, keptBefore) << "with " << sizeBefore << " bytes " << keptBefore << " files were kept, with " << bytes
                                << " only " << kept << ": " << rip.err;
    keptBefore = std::max(kept, keptBefore);
    sizeBefore = bytes;
  }
  EXPECT_EQ(keptBefore, 3);
}

}  // namespace
}  // namespace pelorin::testing
