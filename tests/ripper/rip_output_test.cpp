// The rip's output as the control's encoder sink drives it: the files it writes, and checksums
// that describe exactly the audio each file took.
#include "ripper/rip_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/extraction_types.h"
#include "ripper/file_commit.h"
#include "ripper/wav_reader.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin::ripper {
namespace {

// The same seed gives the same bytes, and different seeds give different audio, so swapped files
// or blocks out of order show up as a mismatch.
std::vector<std::uint8_t> Audio(std::uint32_t frames, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(frames * std::size_t{kFrameBytes});
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The top byte is the one
    // used because the low bits of such a sequence repeat after a short cycle.
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

// Two tracks of a disc, the first and the last, as the planner sees them.
RipPlan TwoTracks(const std::filesystem::path& folder) {
  DiscLayout disc;
  // AccurateRip sums leave out samples at the start of a disc's first track and at the end of its
  // last, so these two tracks cover both edges.
  disc.tracks = {{.number = 1, .start = 0, .length = 30, .audio = true, .copyPermitted = false},
                 {.number = 2, .start = 30, .length = 20, .audio = true, .copyPermitted = false}};
  disc.leadOut = 50;
  RipRequest request;
  request.outDir = folder;
  auto plan = PlanRip(disc, request);
  EXPECT_TRUE(plan.Ok()) << plan.Error();
  return *plan;
}

// The call has two answers: the return code is kSOk even when the file is refused, and the refusal
// comes back only through the flag. The flag starts out false so that an output that never sets it
// reads as a refusal.
bool Create(RipOutput& output, const std::filesystem::path& file) {
  VariantBool ok = kVariantFalse;
  EXPECT_EQ(output.CreateFile(file.string(), &ok), kSOk);
  return ok == kVariantTrue;
}

// The audio is handed over as a bare address and a length in bytes, so the buffer has to live
// until the call returns; a temporary passed as the argument does.
bool Process(RipOutput& output, std::span<const std::uint8_t> audio) {
  VariantBool ok = kVariantFalse;
  EXPECT_EQ(output.ProcessData(reinterpret_cast<std::uintptr_t>(audio.data()), static_cast<std::int32_t>(audio.size()),
                               &ok),
            kSOk);
  return ok != kVariantFalse;
}

// Collects only the audio of the file, piece by piece, so its size can be compared directly with
// the bytes the checksums counted.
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
  const RipPlan plan = TwoTracks(dir.Path());
  std::string error;
  const auto output = RipOutput::Create(plan, AudioFormat::Wav, error);
  ASSERT_NE(output, nullptr) << error;
  // The index in the plan is also the index for Checksums(), and it picks the seed, so each file
  // has audio of its own.
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    SCOPED_TRACE(file.name);
    const auto audio = Audio(file.Frames(), static_cast<std::uint32_t>(i + 1));
    ASSERT_TRUE(Create(*output, MarkedPath(file)));
    // Blocks of 7 frames and what is left, as an overlapped read hands them over.
    for (std::size_t at = 0; at < audio.size(); at += 7 * kFrameBytes) {
      // The 30 frames of track 1 go as 7, 7, 7, 7 and 2, the 20 of track 2 as 7, 7 and 6; the
      // minimum keeps the last block inside the buffer.
      EXPECT_TRUE(Process(*output, std::span(audio).subspan(at, std::min<std::size_t>(7 * kFrameBytes, audio.size() - at))));
    }
    EXPECT_EQ(output->CloseFile(), kSOk);

    testing::ExpectToolsSeeFrames(MarkedPath(file).string(), file.Frames());
    const auto written = WavData(MarkedPath(file));
    EXPECT_TRUE(written == audio);
    // Adds what was read back from disk in one go, while the output added it block by block, so
    // the sums must not depend on how the audio was split.
    TrackChecksums expected(file);
    expected.Add(written);
    const TrackChecksums& checksums = output->Checksums(i);
    EXPECT_EQ(checksums.Bytes(), written.size());
    EXPECT_EQ(checksums.Crc(), expected.Crc());
    // Accurate() can be empty, so this has to stop the test before the lines below look inside.
    ASSERT_TRUE(checksums.Accurate());
    EXPECT_EQ(checksums.Accurate()->V1(), expected.Accurate()->V1());
    EXPECT_EQ(checksums.Accurate()->V2(), expected.Accurate()->V2());
  }
  EXPECT_EQ(output->LastError(), "");
}

TEST(RipperRipOutputTest, AFileWrittenAgainIsCheckedAsItNowIs) {
  testing::TempDir dir;
  const RipPlan plan = TwoTracks(dir.Path());
  std::string error;
  const auto output = RipOutput::Create(plan, AudioFormat::Wav, error);
  ASSERT_NE(output, nullptr) << error;
  const PlannedFile& file = plan.files[1];
  ASSERT_TRUE(Create(*output, MarkedPath(file)));
  EXPECT_TRUE(Process(*output, Audio(file.Frames(), 1)));
  EXPECT_EQ(output->CloseFile(), kSOk);
  // Five frames in place of 20, from another seed: sums carried over from the first writing would
  // differ in both length and CRC.
  const auto shorter = Audio(5, 2);
  ASSERT_TRUE(Create(*output, MarkedPath(file)));
  EXPECT_TRUE(Process(*output, shorter));
  EXPECT_EQ(output->CloseFile(), kSOk);
  TrackChecksums expected(file);
  // The expectation is built from the file as it now is on disk, so creating a file again must
  // start its checksums afresh.
  expected.Add(WavData(MarkedPath(file)));
  EXPECT_EQ(output->Checksums(1).Bytes(), shorter.size());
  EXPECT_EQ(output->Checksums(1).Crc(), expected.Crc());
  // Writing file 1 twice must leave the entry of file 0 untouched.
  EXPECT_EQ(output->Checksums(0).Bytes(), 0u);
}

TEST(RipperRipOutputTest, WhatNoFileTookIsNotCounted) {
  testing::TempDir dir;
  RipPlan plan = TwoTracks(dir.Path());
  // A device that opens like a file and refuses every write.
  std::filesystem::create_symlink("/dev/full", MarkedPath(plan.files[1]));
  // A folder already standing at the file's path makes creating the file fail.
  std::filesystem::create_directories(MarkedPath(plan.files[0]));
  std::string error;
  const auto output = RipOutput::Create(plan, AudioFormat::Wav, error);
  ASSERT_NE(output, nullptr) << error;
  const auto audio = Audio(3, 1);
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool created;
    const char* error;
  } const cases[] = {
      {"a folder where the file should be", MarkedPath(plan.files[0]), false, ""},
      {"a disk that is full", MarkedPath(plan.files[1]), true, ""},
      {"a name the plan does not have", dir.Path() / "other.wav", false, ": not a file of the rip"},
  };
  // The cases share one output, so each also shows that it can go on after the refusal before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Create(*output, c.file), c.created);
    // For the full disk the refusal has to come from this call, since creating the file succeeded
    // and closing it still returns kSOk.
    EXPECT_FALSE(Process(*output, audio));
    EXPECT_EQ(output->CloseFile() == kSOk, c.created);
    // Only a name outside the plan leaves a message, which starts with the path; for the folder
    // and the full disk LastError stays empty.
    EXPECT_EQ(output->LastError(), c.error[0] == '\0' ? "" : c.file.string() + c.error);
  }
  EXPECT_EQ(output->Checksums(0).Bytes(), 0u);
  EXPECT_EQ(output->Checksums(1).Bytes(), 0u);
}

}  // namespace
}  // namespace pelorin::ripper
