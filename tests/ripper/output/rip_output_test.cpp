// The rip's output as the control's encoder sink drives it: the files it writes, and checksums
// that describe exactly the audio each file took, however far the writing lags behind.
#include "ripper/output/rip_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/extraction_types.h"
#include "ripper/output/file_commit.h"
#include "support/wav_reader.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin::ripper {
namespace {

std::vector<std::uint8_t> Audio(std::uint32_t frames, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(frames * std::size_t{kFrameBytes});
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

// Two tracks of a disc, the first and the last, as the planner sees them.
RipPlan TwoTracks(const std::filesystem::path& folder, std::int32_t firstFrames = 30, std::int32_t secondFrames = 20) {
  DiscLayout disc;
  disc.tracks = {{.number = 1, .start = 0, .length = firstFrames, .audio = true, .copyPermitted = false},
                 {.number = 2, .start = firstFrames, .length = secondFrames, .audio = true, .copyPermitted = false}};
  disc.leadOut = firstFrames + secondFrames;
  RipRequest request;
  request.outDir = folder;
  auto plan = PlanRip(disc, request);
  EXPECT_TRUE(plan.Ok()) << plan.Error();
  return *plan;
}

bool Create(RipOutput& output, const std::filesystem::path& file) {
  VariantBool ok = kVariantFalse;
  EXPECT_EQ(output.CreateFile(file.string(), &ok), kSOk);
  return ok == kVariantTrue;
}

bool Process(RipOutput& output, std::span<const std::uint8_t> audio) {
  VariantBool ok = kVariantFalse;
  EXPECT_EQ(output.ProcessData(reinterpret_cast<std::uintptr_t>(audio.data()), static_cast<std::int32_t>(audio.size()),
                               &ok),
            kSOk);
  return ok != kVariantFalse;
}

// Hands the audio over in pieces of the sizes given, in turn, and says whether every piece was
// taken; it stops at the first that was not.
bool ProcessInPieces(RipOutput& output, std::span<const std::uint8_t> audio, std::span<const std::size_t> sizes) {
  for (std::size_t at = 0, turn = 0; at < audio.size(); at += sizes[turn++ % sizes.size()]) {
    if (!Process(output, audio.subspan(at, std::min(sizes[turn % sizes.size()], audio.size() - at)))) return false;
  }
  return true;
}

// A writer that takes a set number of bytes, as a disk that fills up does, and keeps them.
class FillingWriter final : public FileWriter {
 public:
  explicit FillingWriter(std::size_t room) : room_(room) {}
  bool Open(const std::string&, std::uint32_t) override {
    taken_.clear();
    return true;
  }
  bool Write(std::span<const std::uint8_t> audio) override {
    if (audio.size() > room_ - taken_.size()) return false;
    taken_.insert(taken_.end(), audio.begin(), audio.end());
    return true;
  }
  bool Close() override { return true; }
  const std::string& LastError() const override { return none_; }
  const std::vector<std::uint8_t>& Taken() const { return taken_; }

 private:
  std::size_t room_;
  std::vector<std::uint8_t> taken_;
  std::string none_;
};

std::vector<std::uint8_t> WavData(const std::filesystem::path& path) {
  std::vector<std::uint8_t> audio;
  std::string error;
  EXPECT_TRUE(testing::ReadWavData(path, [&](auto bytes) { audio.insert(audio.end(), bytes.begin(), bytes.end()); },
                                   error))
      << error;
  return audio;
}

TEST(RipperRipOutputTest, WavFilesHoldTheAudioAndTheChecksumsAreThoseOfTheFiles) {
  testing::TempDir dir;
  // A first track of a few megabytes, so that its audio is still being written while more of
  // it arrives.
  const RipPlan plan = TwoTracks(dir.Path(), 3000, 20);
  const auto output = RipOutput::Create(plan, AudioFormat::Wav);
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    SCOPED_TRACE(file.name);
    const auto audio = Audio(file.Frames(), static_cast<std::uint32_t>(i + 1));
    ASSERT_TRUE(Create(*output, MarkedPath(file)));
    // Reads of 27 frames, of 26 as an overlap leaves them, and pieces that cut frames apart, as
    // a read offset does.
    const std::size_t pieces[] = {27 * kFrameBytes, 26 * kFrameBytes, 1, 5000, kFrameBytes - 1};
    EXPECT_TRUE(ProcessInPieces(*output, audio, pieces));
    EXPECT_EQ(output->CloseFile(), kSOk);

    testing::ExpectToolsSeeFrames(MarkedPath(file).string(), file.Frames());
    const auto written = WavData(MarkedPath(file));
    EXPECT_TRUE(written == audio);
    TrackChecksums expected(file);
    expected.Add(written);
    const TrackChecksums& checksums = output->Checksums(i);
    EXPECT_EQ(checksums.Bytes(), written.size());
    EXPECT_EQ(checksums.Crc(), expected.Crc());
    EXPECT_TRUE(checksums.FrameCrcs() == expected.FrameCrcs());
    EXPECT_EQ(checksums.Peak(), expected.Peak());
    ASSERT_TRUE(checksums.Accurate());
    EXPECT_EQ(checksums.Accurate()->V1(), expected.Accurate()->V1());
    EXPECT_EQ(checksums.Accurate()->V2(), expected.Accurate()->V2());
  }
  EXPECT_EQ(output->LastError(), "");
}

TEST(RipperRipOutputTest, AFileWrittenAgainIsCheckedAsItNowIs) {
  testing::TempDir dir;
  const RipPlan plan = TwoTracks(dir.Path());
  const auto output = RipOutput::Create(plan, AudioFormat::Wav);
  const PlannedFile& file = plan.files[1];
  ASSERT_TRUE(Create(*output, MarkedPath(file)));
  EXPECT_TRUE(Process(*output, Audio(file.Frames(), 1)));
  EXPECT_EQ(output->CloseFile(), kSOk);
  const auto shorter = Audio(5, 2);
  ASSERT_TRUE(Create(*output, MarkedPath(file)));
  EXPECT_TRUE(Process(*output, shorter));
  EXPECT_EQ(output->CloseFile(), kSOk);
  TrackChecksums expected(file);
  expected.Add(WavData(MarkedPath(file)));
  EXPECT_EQ(output->Checksums(1).Bytes(), shorter.size());
  EXPECT_EQ(output->Checksums(1).Crc(), expected.Crc());
  EXPECT_EQ(output->Checksums(0).Bytes(), 0u);
}

TEST(RipperRipOutputTest, WhatNoFileTookIsNotCounted) {
  testing::TempDir dir;
  RipPlan plan = TwoTracks(dir.Path());
  // What someone put at the names: a file is made new, never opened through what is there.
  std::filesystem::create_symlink("/dev/full", MarkedPath(plan.files[1]));
  std::filesystem::create_directories(MarkedPath(plan.files[0]));
  const auto output = RipOutput::Create(plan, AudioFormat::Wav);
  const auto audio = Audio(3, 1);
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool created;
    const char* error;
  } const cases[] = {
      // Each says why in the system's words.
      {"a folder where the file should be", MarkedPath(plan.files[0]), false, " cannot be created: File exists"},
      {"a link where the file should be", MarkedPath(plan.files[1]), false, " cannot be created: File exists"},
      {"a name the plan does not have", dir.Path() / "other.wav", false, ": not a file of the rip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Create(*output, c.file), c.created);
    const bool taken = Process(*output, audio);
    const bool closed = output->CloseFile() == kSOk;
    // A file never created takes nothing and cannot close; a write that fails is reported
    // once, by the block after it or by the close.
    if (c.created) {
      EXPECT_NE(taken, closed);
    } else {
      EXPECT_FALSE(taken);
      EXPECT_FALSE(closed);
    }
    EXPECT_EQ(output->LastError(), c.error[0] == '\0' ? "" : c.file.string() + c.error);
  }
  EXPECT_EQ(output->Checksums(0).Bytes(), 0u);
  EXPECT_EQ(output->Checksums(1).Bytes(), 0u);
}


// However much of the audio is in flight when a write fails, the file's checksums are those of
// exactly the bytes it took, the failure is reported once, and a file written again after it
// starts afresh.
TEST(RipperRipOutputTest, TheChecksumsStopWhereTheWriterStopped) {
  testing::TempDir dir;
  const RipPlan plan = TwoTracks(dir.Path(), 3000, 20);
  const PlannedFile& file = plan.files[0];
  const auto audio = Audio(file.Frames(), 5);
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, audio.size() / 3, audio.size() - 1}) {
    SCOPED_TRACE(room);
    auto writer = std::make_unique<FillingWriter>(room);
    const FillingWriter& taken = *writer;
    RipOutput output(plan, std::move(writer));
    ASSERT_TRUE(Create(output, MarkedPath(file)));
    const std::size_t pieces[] = {27 * kFrameBytes};
    const bool everyPieceTaken = ProcessInPieces(output, audio, pieces);
    EXPECT_NE(everyPieceTaken, output.CloseFile() == kSOk);
    ASSERT_LE(taken.Taken().size(), room);
    EXPECT_TRUE(std::equal(taken.Taken().begin(), taken.Taken().end(), audio.begin()));
    TrackChecksums expected(file);
    expected.Add(taken.Taken());
    const TrackChecksums& checksums = output.Checksums(0);
    EXPECT_EQ(checksums.Bytes(), taken.Taken().size());
    EXPECT_EQ(checksums.Crc(), expected.Crc());
    EXPECT_TRUE(checksums.FrameCrcs() == expected.FrameCrcs());

    const auto shorter = Audio(2, 6);
    ASSERT_TRUE(Create(output, MarkedPath(plan.files[1])));
    EXPECT_EQ(Process(output, shorter) && output.CloseFile() == kSOk, shorter.size() <= room);
  }
}

}  // namespace
}  // namespace pelorin::ripper
