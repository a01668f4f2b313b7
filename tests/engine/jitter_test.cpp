// Jitter from the virtual drive's fault plan: which blocks are compared, what is found, and
// how far the next read starts.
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
using testing::BadFrame;
using testing::DriftFrom;
using testing::EngineRig;
using testing::Faults;
using testing::ShiftAt;
using testing::FrameRead;
using testing::StatusText;
using testing::SyntheticDisc;
using testing::TempDir;

constexpr std::int32_t s = 1000;
// Later than a 4-frame overlap can see: the block would share less than 1176 bytes with the output.
constexpr std::int32_t kBeyondReachOfFour = 4 * 2352 - 1172;

std::string St(std::int32_t code, std::int32_t frame) { return StatusText(code, frame); }

struct JitterCase {
  const char* name;
  std::int32_t mode;
  std::int16_t readRetries;
  emulator::FaultPlan faults;
  std::vector<std::string> statuses;  // the first ones the run reports, in order
  std::vector<FrameRead> reads;       // the first reads
  bool complete;                      // the lists above are all there is
};

void PrintTo(const JitterCase& c, std::ostream* os) { *os << c.name; }

class JitterRuns : public ::testing::TestWithParam<JitterCase> {};

TEST_P(JitterRuns, ReportTheFindingAndCorrectTheAdvance) {
  const auto& c = GetParam();
  EngineRig rig(SyntheticDisc(), c.faults);
  ASSERT_TRUE(rig.Ready());
  rig.Worker().SetJitterOverLap(4);
  rig.Worker().SetJitterMode(c.mode);
  rig.Worker().SetReadRetries(c.readRetries);
  TempDir dir;
  rig.Worker().AddEntry(s, s + 100, dir.File("jitter.wav"), 0);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));

  auto statuses = rig.Recorder().Statuses();
  auto reads = rig.Reads();
  if (!c.complete) {
    ASSERT_GE(statuses.size(), c.statuses.size());
    statuses.resize(c.statuses.size());
    ASSERT_GE(reads.size(), c.reads.size());
    reads.resize(c.reads.size());
  }
  EXPECT_THAT(statuses, ElementsAreArray(c.statuses));
  EXPECT_THAT(reads, ElementsAreArray(c.reads));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JitterRuns,
    ::testing::Values(
        // A drive that stays 4 bytes late: every block is found 4 bytes late, and the next
        // read is placed where the drive will deliver it.
        JitterCase{"FourBytesLate", Always, 3, Faults({DriftFrom(s + 23, 4)}),
                   {St(ReadingData, s + 23), St(JitterDetected, s + 23), St(JitterCorrected, s + 23),
                    St(ReadingData, s + 46), St(JitterDetected, s + 46), St(JitterCorrected, s + 46),
                    St(ReadingData, s + 69), St(JitterDetected, s + 69), St(JitterCorrected, s + 69),
                    St(ReadingData, s + 92), St(JitterDetected, s + 92), St(JitterCorrected, s + 92),
                    St(ReadingData, s + 95), St(ReadingData, s + 100)},
                   {{s, 27}, {s + 23, 27}, {s + 46, 27}, {s + 69, 27}, {s + 92, 8}}, true},
        // Early by 4 once: the next block is asked for 4 bytes later, and is found aligned.
        JitterCase{"FourBytesEarly", Always, 3, Faults({ShiftAt(s + 23, -4, 1)}),
                   {St(ReadingData, s + 23), St(JitterDetected, s + 23), St(JitterCorrected, s + 23),
                    St(ReadingData, s + 46), St(ReadingData, s + 69)},
                   {{s, 27}, {s + 23, 27}, {s + 46, 27}, {s + 69, 27}}, false},
        // Beyond reach once: the re-read lands where it should.
        JitterCase{"OutOfReachOnce", Always, 3, Faults({ShiftAt(s + 23, kBeyondReachOfFour, 1)}),
                   {St(ReadingData, s + 23), St(JitterDetected, s + 23), St(JitterCorrected, s + 23),
                    St(ReadingData, s + 46)},
                   {{s, 27}, {s + 23, 27}, {s + 23, 27}, {s + 46, 27}}, false},
        // Beyond reach on every attempt: reported, used as if aligned, and not taken as the
        // measure of the next block.
        JitterCase{"OutOfReach", Always, 3, Faults({ShiftAt(s + 23, kBeyondReachOfFour, emulator::kAlways)}),
                   {St(ReadingData, s + 23), St(JitterDetected, s + 23), St(JitterError, s + 23),
                    St(ReadingData, s + 46), St(ReadingData, s + 69)},
                   {{s, 27}, {s + 23, 27}, {s + 23, 27}, {s + 23, 27}, {s + 46, 27}, {s + 69, 27}}, false},
        JitterCase{"NoneNeverCompares", None, 3, Faults({DriftFrom(s + 23, 4)}),
                   {St(ReadingData, s + 23), St(ReadingData, s + 46), St(ReadingData, s + 69),
                    St(ReadingData, s + 92), St(ReadingData, s + 96), St(ReadingData, s + 100)},
                   {{s, 27}, {s + 23, 27}, {s + 46, 27}, {s + 69, 27}, {s + 92, 8}}, true},
        // Only the retried block is compared: block 2 fails once and is late; block 3 is late
        // at its first attempt and goes uncompared; the first block's silent retry compares
        // nothing either.
        JitterCase{"OnErrorComparesOnlyRetriedBlocks", OnError, 3,
                   Faults({ShiftAt(s + 23, 4, emulator::kAlways), ShiftAt(s + 46, 4, 1)},
                          {BadFrame(s + 5, 1), BadFrame(s + 30, 1)}),
                   {St(ReadingData, s + 23), St(ReadFailed, s + 23), St(SpeedAdjusted, s + 23),
                    St(RetryRead, s + 23), St(JitterDetected, s + 23), St(JitterCorrected, s + 23),
                    St(ReadingData, s + 46), St(ReadingData, s + 69), St(ReadingData, s + 92),
                    St(ReadingData, s + 96), St(ReadingData, s + 100)},
                   {{s, 27}, {s, 27}, {s + 23, 27}, {s + 23, 27}, {s + 46, 27}, {s + 69, 27}, {s + 92, 8}}, true},
        // One attempt per block: nothing is ever retried, so nothing is compared.
        JitterCase{"OnErrorWithOneAttemptNeverCompares", OnError, 1,
                   Faults({ShiftAt(s + 23, 4, emulator::kAlways)}, {BadFrame(s + 30, 1)}),
                   {St(ReadingData, s + 23), St(RetryFailed, s + 23), St(ReadingData, s + 46),
                    St(ReadingData, s + 69), St(ReadingData, s + 92), St(ReadingData, s + 96),
                    St(ReadingData, s + 100)},
                   {{s, 27}, {s + 23, 27}, {s + 46, 27}, {s + 69, 27}, {s + 92, 8}}, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(JitterCorrection, ADriftingDriveStillGivesTheDiscsBytes) {
  EngineRig rig(SyntheticDisc(), Faults({DriftFrom(s + 23, 4)}));
  ASSERT_TRUE(rig.Ready());
  rig.Worker().SetJitterOverLap(4);
  rig.Worker().SetJitterMode(Always);
  TempDir dir;
  rig.Worker().AddEntry(s, s + 100, dir.File("drift.wav"), 0);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  const auto wav = testing::ParseWav(dir.File("drift.wav"));
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->dataSize, 100u * 2352);
  EXPECT_TRUE(wav->data == rig.Frames(s, 100));
}

}  // namespace
}  // namespace pelorin
