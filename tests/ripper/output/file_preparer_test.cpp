// Files made ahead of their turn: each reaches its name only when asked for, only over what may
// be replaced, and nothing made is left behind.
#include "ripper/output/file_preparer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/extraction_types.h"
#include "ripper/output/wav_writer.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<FilePreparer::Planned> Plan(const fs::path& folder, int count) {
  std::vector<FilePreparer::Planned> files;
  for (int i = 0; i < count; ++i) files.push_back({folder / ("t" + std::to_string(i)), 1000u + static_cast<unsigned>(i)});
  return files;
}

TEST(RipperFilePreparerTest, EachFileReachesItsNameInTurnAndWhatWasNotTakenGoes) {
  testing::TempDir dir;
  {
    FilePreparer preparer(Plan(dir.Path(), 6));
    // A name out of the plan is written as usual; the plan's files may be skipped over.
    EXPECT_FALSE(preparer.Take(dir.Path() / "other"));
    EXPECT_TRUE(preparer.Take(dir.Path() / "t0"));
    EXPECT_TRUE(preparer.Take(dir.Path() / "t2"));
    // Behind the plan's order nothing is made any more.
    EXPECT_FALSE(preparer.Take(dir.Path() / "t1"));
    EXPECT_TRUE(preparer.Take(dir.Path() / "t3"));
    for (const char* name : {"t0", "t2", "t3"}) {
      SCOPED_TRACE(name);
      const auto bytes = testing::ReadWholeFile((dir.Path() / name).string());
      EXPECT_EQ(bytes.size(), 1000u + static_cast<unsigned>(name[1] - '0'));
      EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    }
  }
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"t0", "t2", "t3"}));
}

// Only what opening the file for writing would itself replace is replaced by a rename; anything
// else stays as it was and the file is written as usual.
TEST(RipperFilePreparerTest, OnlyAPlainFileOfItsOwnIsReplaced) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& path);
    bool taken;
  } const cases[] = {
      {"nothing", [](const fs::path&) {}, true},
      {"an older file", [](const fs::path& path) { WriteText(path, "older"); }, true},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, false},
      {"a link", [](const fs::path& path) {
         WriteText(path.string() + ".target", "target");
         fs::create_symlink(path.string() + ".target", path);
       },
       false},
      {"a file of two names", [](const fs::path& path) {
         WriteText(path.string() + ".other", "shared");
         fs::create_hard_link(path.string() + ".other", path);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const fs::path path = dir.Path() / "t0";
    c.make(path);
    const auto before = Names(dir.Path());
    const auto typeBefore = fs::symlink_status(path).type();
    {
      FilePreparer preparer(Plan(dir.Path(), 1));
      EXPECT_EQ(preparer.Take(path), c.taken);
    }
    if (c.taken) {
      EXPECT_EQ(fs::file_size(path), 1000u);
      EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"t0"});
    } else {
      EXPECT_EQ(fs::symlink_status(path).type(), typeBefore);
      EXPECT_EQ(Names(dir.Path()), before);
    }
  }
}

// A WAV file written over storage taken for more audio than it got ends where its audio ends,
// byte for byte the file of one created as usual.
TEST(RipperFilePreparerTest, AWavFileCutShortEndsWithItsAudio) {
  testing::TempDir dir;
  const fs::path prepared = dir.Path() / "prepared.wav";
  const fs::path usual = dir.Path() / "usual.wav";
  const std::vector<std::uint8_t> audio(3 * kFrameBytes + 7, 0x5A);
  WavWriter overWriter({{prepared, 44 + 10 * std::uint64_t{kFrameBytes}}});
  WavWriter usualWriter;
  ASSERT_TRUE(overWriter.Open(prepared.string(), 10));
  ASSERT_TRUE(usualWriter.Open(usual.string(), 10));
  for (WavWriter* writer : {&overWriter, &usualWriter}) {
    EXPECT_TRUE(writer->Write(audio));
    EXPECT_TRUE(writer->Close());
  }
  EXPECT_EQ(fs::file_size(prepared), 44 + audio.size());
  EXPECT_TRUE(testing::ReadWholeFile(prepared.string()) == testing::ReadWholeFile(usual.string()));
}

}  // namespace
}  // namespace pelorin::ripper
