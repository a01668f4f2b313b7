// Failed reads from the virtual drive's fault plan: the retry statuses, single speed, and the
// file given up after too many retried attempts.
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
using testing::EngineRig;
using testing::Faults;
using testing::StatusText;
using testing::SyntheticDisc;
using testing::TempDir;

constexpr std::int32_t s = 1000;
using Statuses = std::vector<std::string>;

Statuses operator+(Statuses a, const Statuses& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Statuses At(std::int32_t frame, std::initializer_list<std::int32_t> codes) {
  Statuses texts;
  for (const std::int32_t code : codes) texts.push_back(StatusText(code, frame));
  return texts;
}
// One failed attempt that is followed by another.
Statuses Retried(std::int32_t frame) { return At(frame, {ReadFailed, SpeedAdjusted, RetryRead}); }

struct RetryCase {
  const char* name;
  std::int16_t readRetries;
  std::vector<emulator::ReadErrorFault> badFrames;
  Statuses statuses;  // of the first file, a 200-frame range from s
  int singleSpeedRequests;
  std::uint32_t framesWritten;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class ReadRetries : public ::testing::TestWithParam<RetryCase> {};

TEST_P(ReadRetries, ReportEachAttemptAndGiveUpOnlyPastTheLimit) {
  const auto& c = GetParam();
  EngineRig rig(SyntheticDisc(), Faults({}, c.badFrames));
  ASSERT_TRUE(rig.Ready());
  rig.Worker().SetReadRetries(c.readRetries);
  TempDir dir;
  const std::string first = dir.File("first.wav");
  const std::string second = dir.File("second.wav");
  rig.Worker().AddEntry(s, s + 200, first, 1);
  rig.Worker().AddEntry(s + 300, s + 330, second, 2);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));

  // The second entry always starts, and reads cleanly.
  const Statuses secondFile = At(s + 327, {ReadingData}) + At(s + 330, {ReadingData, ReadingData});
  EXPECT_THAT(rig.Recorder().Statuses(), ElementsAreArray(c.statuses + secondFile));
  EXPECT_EQ(rig.SingleSpeedRequests(), c.singleSpeedRequests);

  const auto wav = testing::ParseWav(first);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->dataSize, c.framesWritten * 2352);
  testing::ExpectToolsSeeFrames(first, c.framesWritten);
  if (c.badFrames.front().firstFrame >= s + 27) {
    const auto clean = rig.Frames(s, 27);
    EXPECT_TRUE(std::equal(clean.begin(), clean.end(), wav->data.begin()));
  }
  const auto secondWav = testing::ParseWav(second);
  ASSERT_TRUE(secondWav.has_value());
  EXPECT_TRUE(secondWav->data == rig.Frames(s + 300, 30));
}

// Blocks start at s, s+27, s+54, s+81 ...; the bad frames lie in blocks 2, 3 and 4.
const std::vector<emulator::ReadErrorFault> kThreeBadBlocks = {BadFrame(s + 30, emulator::kAlways),
                                                               BadFrame(s + 60, emulator::kAlways),
                                                               BadFrame(s + 90, emulator::kAlways)};
// The progress of a clean 200-frame file from the block at `from` on.
Statuses ProgressFrom(std::int32_t from) {
  Statuses texts;
  for (std::int32_t frame = from + 27; frame < s + 200; frame += 27) texts.push_back(StatusText(ReadingData, frame));
  return texts + At(s + 200, {ReadingData, ReadingData});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRetries,
    ::testing::Values(
        // Counts 2, 4, then 6: the third failing block gives the file up where it stands.
        RetryCase{"ThirdFailingBlockAbortsTheFile", 3, kThreeBadBlocks,
                  At(s + 27, {ReadingData}) + Retried(s + 27) + Retried(s + 27) + At(s + 27, {RetryFailed}) +
                      At(s + 54, {ReadingData}) + Retried(s + 54) + Retried(s + 54) + At(s + 54, {RetryFailed}) +
                      At(s + 81, {ReadingData}) + Retried(s + 81) + Retried(s + 81) +
                      At(s + 81, {RetryFailed, kRetryLimitExceeded, FileAborted, ReadingData}),
                  6, 81},
        RetryCase{"OneRetryThatSucceeds", 3, {BadFrame(s + 30, 1)},
                  At(s + 27, {ReadingData}) + Retried(s + 27) + ProgressFrom(s + 27), 1, 200},
        RetryCase{"OneAttemptOnlyReportsEachFailure", 1, kThreeBadBlocks,
                  At(s + 27, {ReadingData, RetryFailed}) + At(s + 54, {ReadingData, RetryFailed}) +
                      At(s + 81, {ReadingData, RetryFailed}) + ProgressFrom(s + 81),
                  0, 200},
        // No attempts at all would pass zeroes off as audio: a value below 1 reads once.
        RetryCase{"NoAttemptsReadsOnce", 0, {BadFrame(s + 30, emulator::kAlways)},
                  At(s + 27, {ReadingData, RetryFailed}) + ProgressFrom(s + 27),
                  0, 200},
        // The first block of a file retries silently and counts nothing.
        RetryCase{"FirstBlockFailsQuietly", 3, {BadFrame(s + 5, emulator::kAlways)},
                  At(s, {RetryFailed}) + ProgressFrom(s), 0, 200}),
    [](const auto& param) { return std::string(param.param.name); });

// The read speeds a run asked for, in kB/s, in order.
std::vector<int> SpeedRequests(EngineRig& rig) {
  std::vector<int> speeds;
  for (const auto& command : rig.Device().Log().Entries()) {
    if (command.Opcode() == 0xBB) speeds.push_back(command.cdb[2] << 8 | command.cdb[3]);  // SET CD SPEED
  }
  return speeds;
}

// The control's hosts keep the drive at 1x from the first retry on; a program that asks for it
// retries at a speed of its choice and has the speed back once the retried block is over, whether the block was read or given up,
// with a SpeedAdjusted after the block's last status to say so. It may also have a block's first
// retries go at the speed the drive has, slowing it only when the block fails again.
TEST(ReadRetrySpeed, TheSpeedComesBackAfterTheRetriedBlockOnlyWhenAskedFor) {
  struct Case {
    const char* name;
    std::int16_t retrySpeed;
    std::int32_t speedAfter;
    std::uint32_t failingAttempts;
    std::vector<int> speeds;
    Statuses block;  // of the block at s + 27
    std::int16_t fastRetries = 0;
  } const cases[] = {
      {"kept at 1x", ExtractionWorker::kSingleSpeed, ExtractionWorker::kKeepSingleSpeed, 1, {176}, Retried(s + 27)},
      {"8x again", ExtractionWorker::kSingleSpeed, 8, 1, {176, 1412}, Retried(s + 27) + At(s + 27, {SpeedAdjusted})},
      {"retried at 4x, then 8x again", 4, 8, 1, {706, 1412}, Retried(s + 27) + At(s + 27, {SpeedAdjusted})},
      {"the highest again after a block given up", ExtractionWorker::kSingleSpeed, 0, emulator::kAlways, {176, 176, 0xFFFF},
       Retried(s + 27) + Retried(s + 27) + At(s + 27, {RetryFailed, SpeedAdjusted})},
      {"two retries at speed, one failure: never slowed", 4, 0, 1, {}, At(s + 27, {ReadFailed, RetryRead}), 2},
      {"one retry at speed, then slowed for the last", 4, 0, emulator::kAlways, {706, 0xFFFF},
       At(s + 27, {ReadFailed, RetryRead}) + Retried(s + 27) + At(s + 27, {RetryFailed, SpeedAdjusted}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRig rig(SyntheticDisc(), Faults({}, {BadFrame(s + 30, c.failingAttempts)}));
    ASSERT_TRUE(rig.Ready());
    rig.Worker().SetRetrySpeed(c.retrySpeed);
    rig.Worker().SetSpeedAfterRetries(c.speedAfter);
    rig.Worker().SetFastRetries(c.fastRetries);
    TempDir dir;
    rig.Worker().AddEntry(s, s + 200, dir.File("file.wav"), 1);
    WavFileSink sink;
    ASSERT_TRUE(rig.Extract(sink));
    EXPECT_EQ(SpeedRequests(rig), c.speeds);
    EXPECT_THAT(rig.Recorder().Statuses(), ElementsAreArray(At(s + 27, {ReadingData}) + c.block + ProgressFrom(s + 27)));
  }
}

}  // namespace
}  // namespace pelorin
