// How a run cuts ranges into blocks: reads, progress frames and the audio that reaches the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/extraction_types.h"
#include "engine/wav_file_sink.h"
#include "engine_rig.h"
#include "fault_plans.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using ::testing::ElementsAreArray;
using testing::EngineRig;
using testing::FrameRead;
using testing::StatusText;
using testing::SyntheticDisc;
using testing::TempDir;

constexpr std::int32_t s = 1000;

struct ScheduleCase {
  const char* name;
  std::int32_t blocks;
  std::int16_t overlap;
  std::int32_t mode;
  std::int32_t first;
  std::int32_t end;
  std::vector<FrameRead> reads;
  std::vector<std::int32_t> progress;  // ReadingData frames, the one after the block loop included
  std::int32_t framesWritten;
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class BlockSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(BlockSchedule, ReadsAndReportsEachBlockAndWritesEveryFrameOnce) {
  const auto& c = GetParam();
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  rig.Worker().SetBlocks(c.blocks);
  rig.Worker().SetJitterOverLap(c.overlap);
  rig.Worker().SetJitterMode(c.mode);
  TempDir dir;
  const std::string path = dir.File("range.wav");
  rig.Worker().AddEntry(c.first, c.end, path, 42);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));

  EXPECT_THAT(rig.Reads(), ElementsAreArray(c.reads));
  std::vector<std::string> expected = {"start",
                                       "file+ " + path + " " + std::to_string(c.first) + " " + std::to_string(c.end) + " 42"};
  for (const std::int32_t frame : c.progress) expected.push_back("status " + StatusText(ReadingData, frame));
  expected.insert(expected.end(), {"file- " + path, "end"});
  EXPECT_THAT(rig.Recorder().Sequence(), ElementsAreArray(expected));

  const auto wav = testing::ParseWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->dataSize, static_cast<std::uint32_t>(c.framesWritten) * 2352);
  EXPECT_TRUE(wav->data == rig.Frames(c.first, c.framesWritten));
  EXPECT_EQ(rig.Drive().Address()->HeldOpen, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockSchedule,
    ::testing::Values(
        ScheduleCase{"Defaults", 27, 0, None, s, s + 100,
                     {{s, 27}, {s + 27, 27}, {s + 54, 27}, {s + 81, 19}},
                     {s + 27, s + 54, s + 81, s + 100, s + 100}, 100},
        ScheduleCase{"OverlapTwoAlways", 27, 2, Always, s, s + 100,
                     {{s, 27}, {s + 25, 27}, {s + 50, 27}, {s + 75, 25}},
                     {s + 25, s + 50, s + 75, s + 98, s + 100}, 100},
        ScheduleCase{"OverlapTwoNeverCompared", 27, 2, None, s, s + 100,
                     {{s, 27}, {s + 25, 27}, {s + 50, 27}, {s + 75, 25}},
                     {s + 25, s + 50, s + 75, s + 98, s + 100}, 100},
        ScheduleCase{"EmptyRange", 27, 0, None, s, s, {}, {s}, 0},
        ScheduleCase{"ReversedRangeIsEmpty", 27, 0, None, s, s - 1, {}, {s}, 0},
        // A range no longer than the overlap is read like any other: a file holds its frames.
        ScheduleCase{"RangeWithinTheOverlap", 27, 4, Always, s, s + 3, {{s, 3}}, {s, s + 3}, 3},
        ScheduleCase{"OneFramePerRead", 1, 0, None, s, s + 3, {{s, 1}, {s + 1, 1}, {s + 2, 1}},
                     {s + 1, s + 2, s + 3, s + 3}, 3},
        // Overlaps that do not fit the frames per read are kept within 0 .. frames - 1.
        ScheduleCase{"NegativeOverlapReadsWithoutOne", 27, -3, Always, s, s + 30, {{s, 27}, {s + 27, 3}},
                     {s + 27, s + 30, s + 30}, 30},
        ScheduleCase{"OverlapAsLargeAsTheBlockIsCut", 3, 3, Always, s, s + 5,
                     {{s, 3}, {s + 1, 3}, {s + 2, 3}},
                     {s + 1, s + 2, s + 3, s + 5}, 5}),
    [](const auto& param) { return std::string(param.param.name); });

// A run told to trust the drive after so many frames placed by the overlap reads on without it,
// in that file and the ones after, unless the drive slipped first; either way every file holds
// the disc's frames.
TEST(BlockScheduleOverlapTrust, DropsTheOverlapOnlyAfterFramesReadInPlace) {
  struct Case {
    const char* name;
    std::int32_t trustFrames;
    std::vector<emulator::JitterFault> jitter;
    bool dropped;
    std::vector<FrameRead> reads;  // when given; otherwise every read after a file's first overlaps
  } const cases[] = {
      // The first block is measured against nothing; s+25, s+50 and s+75 bring 75 frames in place.
      {"dropped after 54 frames in place", 54, {}, true,
       {{s, 27}, {s + 25, 27}, {s + 50, 27}, {s + 75, 27}, {s + 102, 27}, {s + 129, 27}, {s + 156, 27},
        {s + 183, 17}, {s + 300, 27}, {s + 327, 27}, {s + 354, 6}}},
      {"never, unless asked", ExtractionWorker::kOverlapAlways, {}, false,
       {{s, 27}, {s + 25, 27}, {s + 50, 27}, {s + 75, 27}, {s + 100, 27}, {s + 125, 27}, {s + 150, 27},
        {s + 175, 25}, {s + 300, 27}, {s + 325, 27}, {s + 350, 10}}},
      {"kept after a slip", 54, {testing::ShiftAt(s + 50, 8, 1)}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRig rig(SyntheticDisc(), testing::Faults(c.jitter));
    ASSERT_TRUE(rig.Ready());
    rig.Worker().SetJitterOverLap(2);
    rig.Worker().SetJitterMode(Always);
    rig.Worker().SetOverlapTrustFrames(c.trustFrames);
    TempDir dir;
    rig.Worker().AddEntry(s, s + 200, dir.File("first.wav"), 1);
    rig.Worker().AddEntry(s + 300, s + 360, dir.File("second.wav"), 2);
    WavFileSink sink;
    ASSERT_TRUE(rig.Extract(sink));
    EXPECT_EQ(rig.Worker().OverlapDropped(), c.dropped);
    const std::vector<FrameRead> reads = rig.Reads();
    if (!c.reads.empty()) {
      EXPECT_THAT(reads, ElementsAreArray(c.reads));
    } else {
      for (std::size_t i = 1; i < reads.size(); ++i) {
        if (reads[i].lba == s + 300) continue;
        EXPECT_LT(reads[i].lba, reads[i - 1].lba + static_cast<std::int32_t>(reads[i - 1].frames)) << i;
      }
    }
    const auto first = testing::ParseWav(dir.File("first.wav"));
    const auto second = testing::ParseWav(dir.File("second.wav"));
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_TRUE(first->data == rig.Frames(s, 200));
    EXPECT_TRUE(second->data == rig.Frames(s + 300, 60));
  }
}

TEST(BlockScheduleLargeOverlap, ComparesWithTheBlockAsReadNotWithOlderBytes) {
  // Twenty frames of overlap leave only seven new frames per block, fewer than the overlap:
  // the overlap compared must still be the one the previous read delivered.
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  rig.Worker().SetJitterOverLap(20);
  rig.Worker().SetJitterMode(Always);
  TempDir dir;
  rig.Worker().AddEntry(s, s + 200, dir.File("wide.wav"), 0);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  for (const auto& status : rig.Recorder().Statuses()) EXPECT_THAT(status, ::testing::StartsWith("7@"));
  const auto wav = testing::ParseWav(dir.File("wide.wav"));
  ASSERT_TRUE(wav.has_value());
  EXPECT_TRUE(wav->data == rig.Frames(s, 200));
}

TEST(ExtractionQueue, EntriesStayForTheNextRunAndRepeatInOrder) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  rig.Worker().AddEntry(s, s + 10, dir.File("a.wav"), 1);
  rig.Worker().AddEntry(s, s + 10, dir.File("a.wav"), 1);
  WavFileSink sink;
  rig.Worker().SetSynchronous(true);
  ASSERT_TRUE(rig.Extract(sink));
  rig.Worker().SetSynchronous(false);
  ASSERT_TRUE(rig.Extract(sink));
  EXPECT_THAT(rig.Reads(), ElementsAreArray(std::vector<FrameRead>(4, {s, 10})));
  int fileStarts = 0;
  for (const auto& text : rig.Recorder().Sequence()) fileStarts += text.rfind("file+ ", 0) == 0;
  EXPECT_EQ(fileStarts, 4);
}

TEST(ExtractionWorker, RefusesToStartWithoutWorkOrUsableSettings) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  WavFileSink sink;
  ExtractionWorker& worker = rig.Worker();
  platform::MessageWindow* window = &rig.Recorder().Window();
  worker.AddEntry(s, s + 1, "/nonexistent/x.wav", 0);
  EXPECT_FALSE(worker.Start());  // never set up
  EXPECT_FALSE(worker.Setup(nullptr, window, &sink));
  EXPECT_FALSE(worker.Setup(&rig.Drive(), nullptr, &sink));
  EXPECT_FALSE(worker.Setup(&rig.Drive(), window, nullptr));
  for (const std::int32_t blocks : {0, -1, 2'000'000}) {
    worker.SetBlocks(blocks);
    ASSERT_TRUE(worker.Setup(&rig.Drive(), window, &sink));
    EXPECT_FALSE(worker.Start()) << blocks;
  }
  worker.SetBlocks(27);
  ASSERT_TRUE(worker.Setup(&rig.Drive(), window, &sink));
  worker.ClearEntries();
  EXPECT_FALSE(worker.Start());  // empty queue
  worker.Cancel();  // no run: returns at once
  rig.Recorder().PumpPending();
  EXPECT_TRUE(rig.Recorder().Received().empty());
  EXPECT_TRUE(rig.Device().Log().Entries().empty());
}

TEST(ExtractionWorker, ADriveThatReadsNoAudioEndsTheRunBeforeAnyFile) {
  emulator::DriveProfile profile;
  profile.readCommands.reset();
  EngineRig rig(SyntheticDisc(), {}, profile);
  ASSERT_TRUE(rig.Ready());
  rig.Worker().AddEntry(s, s + 10, "/nonexistent/never.wav", 0);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  EXPECT_THAT(rig.Recorder().Sequence(),
              ElementsAreArray(std::vector<std::string>{"start", "status " + StatusText(InitDriveError, 0), "end"}));
  EXPECT_EQ(rig.Drive().Address()->HeldOpen, 0u);
}

TEST(ExtractionWorker, BlocksChangedDuringARunDoNotReachIt) {
  // A synchronous run whose handler shrinks Blocks and widens the overlap after the first
  // block keeps the schedule it started with.
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  ExtractionWorker& worker = rig.Worker();
  worker.SetSynchronous(true);
  rig.Recorder().onMessage = [&worker](const testing::Notification&) {
    worker.SetBlocks(5);
    worker.SetJitterOverLap(26);
  };
  TempDir dir;
  worker.AddEntry(s, s + 60, dir.File("fixed.wav"), 0);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  EXPECT_THAT(rig.Reads(), ElementsAreArray(std::vector<FrameRead>{{s, 27}, {s + 27, 27}, {s + 54, 6}}));
}

}  // namespace
}  // namespace pelorin
