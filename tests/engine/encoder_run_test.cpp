// Runs in place into the host's encoder: its answers, and a host that calls back into the
// worker from its event handlers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/encoder_sink.h"
#include "engine/extraction_messages.h"
#include "engine/extraction_types.h"
#include "engine_rig.h"
#include "fake_encoder.h"

namespace pelorin {
namespace {

using ::testing::ElementsAreArray;
using testing::EncoderAnswer;
using testing::EngineRig;
using testing::FakeEncoder;
using testing::kEFail;
using testing::Notification;
using testing::StatusText;
using testing::SyntheticDisc;

constexpr std::int32_t s = 1000;

class EncoderRun : public ::testing::Test {
 protected:
  EncoderRun() : rig_(SyntheticDisc()), encoder_(std::make_shared<FakeEncoder>()) {
    rig_.Worker().SetSynchronous(true);
    sink_.SetEncoder(encoder_);
  }

  // Start returns once the whole run has been reported: nothing is left to pump.
  void Run() {
    ASSERT_TRUE(rig_.Ready());
    ASSERT_TRUE(rig_.Worker().Setup(&rig_.Drive(), &rig_.Recorder().Window(), &sink_));
    ASSERT_TRUE(rig_.Worker().Start());
    ASSERT_EQ(rig_.Recorder().EndCount(), 1u);
  }

  int Count(const std::string& call) const {
    return static_cast<int>(std::count(encoder_->calls.begin(), encoder_->calls.end(), call));
  }

  EngineRig rig_;
  std::shared_ptr<FakeEncoder> encoder_;
  EncoderSink sink_;
};

TEST_F(EncoderRun, WithoutAnEncoderEveryFileFailsToBeCreated) {
  sink_.SetEncoder(nullptr);
  rig_.Worker().AddEntry(s, s + 10, "one", 1);
  rig_.Worker().AddEntry(s, s + 10, "two", 2);
  Run();
  EXPECT_THAT(rig_.Recorder().Sequence(),
              ElementsAreArray(std::vector<std::string>{"start", "file+ one 1000 1010 1", "status 10@0", "file- one",
                                                        "file+ two 1000 1010 2", "status 10@0", "file- two", "end"}));
  EXPECT_TRUE(rig_.Reads().empty());
}

struct AnswerCase {
  const char* name;
  EncoderAnswer createFile;
  EncoderAnswer processData;
  HResult closeFile;
  std::vector<std::string> statuses;  // of the first entry, 30 frames from s
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class EncoderAnswers : public EncoderRun, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(EncoderAnswers, DecideWhatTheRunReportsAndTheNextEntryStillRuns) {
  const auto& c = GetParam();
  encoder_->createFile = c.createFile;
  encoder_->processData = c.processData;
  encoder_->closeFile = c.closeFile;
  rig_.Worker().AddEntry(s, s + 30, "first", 1);
  rig_.Worker().AddEntry(s + 100, s + 101, "second", 2);
  Run();
  auto statuses = rig_.Recorder().Statuses();
  ASSERT_GE(statuses.size(), c.statuses.size());
  statuses.resize(c.statuses.size());
  EXPECT_THAT(statuses, ElementsAreArray(c.statuses));
  EXPECT_EQ(encoder_->fileNames, (std::vector<std::string>{"first", "second"}));
}

const std::vector<std::string> kCleanFile = {StatusText(ReadingData, s + 27), StatusText(ReadingData, s + 30),
                                             StatusText(ReadingData, s + 30)};
const std::vector<std::string> kFileAbortedAtFirstBlock = {StatusText(FileWriteError, s), StatusText(FileAborted, s),
                                                           StatusText(ReadingData, s)};
const EncoderAnswer kYes{kSOk, kVariantTrue};

INSTANTIATE_TEST_SUITE_P(
    Cases, EncoderAnswers,
    ::testing::Values(
        AnswerCase{"AllWell", kYes, kYes, kSOk, kCleanFile},
        AnswerCase{"CreateAnswersOne", {kSOk, VariantBool{1}}, kYes, kSOk, {StatusText(FileCreateError, 0)}},
        AnswerCase{"CreateFails", {kEFail, kVariantTrue}, kYes, kSOk, {StatusText(FileCreateError, 0)}},
        AnswerCase{"ProcessAnswersOne", kYes, {kSOk, VariantBool{1}}, kSOk, kCleanFile},
        AnswerCase{"ProcessLeavesPValAlone", kYes, {kSOk, std::nullopt}, kSOk, kCleanFile},
        AnswerCase{"ProcessAnswersNo", kYes, {kSOk, kVariantFalse}, kSOk, kFileAbortedAtFirstBlock},
        AnswerCase{"ProcessFails", kYes, {kEFail, kVariantTrue}, kSOk, kFileAbortedAtFirstBlock},
        AnswerCase{"CloseFails", kYes, kYes, kEFail,
                   {StatusText(ReadingData, s + 27), StatusText(ReadingData, s + 30), StatusText(ReadingData, s + 30),
                    StatusText(FileCloseError, 0)}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EncoderRun, TheEncoderGetsEveryFrameInOrder) {
  rig_.Worker().AddEntry(s, s + 60, "all", 1);
  Run();
  EXPECT_EQ(encoder_->calls.front(), "CreateFile");
  EXPECT_EQ(encoder_->calls.back(), "CloseFile");
  EXPECT_EQ(Count("ProcessData"), 3);
  EXPECT_TRUE(encoder_->audio == rig_.Frames(s, 60));
}

TEST_F(EncoderRun, AnEntryAddedFromAHandlerIsExtractedInTheSameRun) {
  rig_.Worker().AddEntry(s, s + 5, "queued", 1);
  bool added = false;
  rig_.Recorder().onMessage = [this, &added](const Notification& n) {
    if (n.message == WM_EXTRACTING_FILE_START && !added) {
      added = true;
      rig_.Worker().AddEntry(s + 10, s + 15, "added", 2);
    }
  };
  Run();
  EXPECT_EQ(encoder_->fileNames, (std::vector<std::string>{"queued", "added"}));
}

TEST_F(EncoderRun, ClearingFromAHandlerEndsTheRunAfterTheCurrentFile) {
  for (int id = 1; id <= 3; ++id) rig_.Worker().AddEntry(s, s + 30, "entry" + std::to_string(id), id);
  rig_.Recorder().onMessage = [this](const Notification& n) {
    if (n.message == WM_EXTRACTING_FILE_START) rig_.Worker().ClearEntries();
  };
  Run();
  EXPECT_EQ(encoder_->fileNames, std::vector<std::string>{"entry1"});
  EXPECT_EQ(Count("ProcessData"), 2);  // the file in progress is finished
  EXPECT_FALSE(rig_.Worker().Start());  // and the queue is empty now
}

TEST_F(EncoderRun, CancelFromAHandlerStopsAfterTheBlockInProgress) {
  rig_.Worker().AddEntry(s, s + 100, "cancelled", 1);
  rig_.Worker().AddEntry(s, s + 100, "never", 2);
  bool startRefused = false;
  rig_.Recorder().onMessage = [this, &startRefused](const Notification& n) {
    if (n.message == WM_EXTRACTION_STATUS && n.status == ReadingData && n.frame == s + 27) {
      // Neither may wait for the run it is called from.
      rig_.Worker().Cancel();
      startRefused = !rig_.Worker().Start();
    }
  };
  Run();
  EXPECT_TRUE(startRefused);
  EXPECT_THAT(rig_.Recorder().Sequence(),
              ElementsAreArray(std::vector<std::string>{"start", "file+ cancelled 1000 1100 1", "status 7@1027",
                                                        "status 7@1054", "file- cancelled", "status 14@1054", "end"}));
  EXPECT_EQ(encoder_->fileNames, std::vector<std::string>{"cancelled"});
}

}  // namespace
}  // namespace pelorin
