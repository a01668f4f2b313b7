#include "engine/extraction_notifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/extraction_messages.h"
#include "engine/extraction_types.h"
#include "message_recorder.h"
#include "platform/sync.h"

namespace pelorin {
namespace {

using ::testing::ElementsAre;
using testing::MessageRecorder;

void NotifyOneOfEach(ExtractionNotifier& notifier) {
  const ExtractionQueueEntry entry(150, 4650, "track01.wav", 7);
  notifier.ExtractionStart();
  notifier.FileStart(entry);
  notifier.Status(ReadingData, 177);
  notifier.Status(kRetryLimitExceeded, -5);
  notifier.FileEnd(entry);
  notifier.ExtractionEnd();
}

TEST(ExtractionNotifier, MessageNumbersAreThePublishedOnes) {
  EXPECT_EQ(WM_EXTRACTION_START, 1099u);
  EXPECT_EQ(WM_EXTRACTION_END, 1100u);
  EXPECT_EQ(WM_EXTRACTION_STATUS, 1101u);
  EXPECT_EQ(WM_EXTRACTING_FILE_START, 1102u);
  EXPECT_EQ(WM_EXTRACTING_FILE_END, 1103u);
}

TEST(ExtractionNotifier, PostsFromAnotherThreadInOrderWithOwnedCopies) {
  MessageRecorder recorder;
  platform::Thread worker;
  ASSERT_TRUE(worker.Start([&recorder] {
    ExtractionNotifier notifier(recorder.Window(), false);
    NotifyOneOfEach(notifier);
  }));
  worker.Join();
  EXPECT_TRUE(recorder.Received().empty());  // nothing runs until the owner pumps
  recorder.PumpUntilEnds(1);
  EXPECT_THAT(recorder.Sequence(), ElementsAre("start", "file+ track01.wav 150 4650 7", "status 7@177",
                                               "status 15@-5", "file- track01.wav", "end"));
}

TEST(ExtractionNotifier, SendsInPlaceSoEachHandlerHasRunOnReturn) {
  MessageRecorder recorder;
  ExtractionNotifier notifier(recorder.Window(), true);
  notifier.ExtractionStart();
  EXPECT_EQ(recorder.Received().size(), 1u);
  notifier.FileStart(ExtractionQueueEntry(1, 2, "a", 3));
  ASSERT_EQ(recorder.Received().size(), 2u);
  ASSERT_TRUE(recorder.Received()[1].entry.has_value());
  EXPECT_EQ(recorder.Received()[1].entry->QueueID, 3);
}

TEST(ExtractionNotifier, CopiesOfMessagesNeverDeliveredAreFreedWithTheWindow) {
  // The leak checker of the sanitizer build fails this test if a copy survives.
  auto recorder = std::make_unique<MessageRecorder>();
  ExtractionNotifier notifier(recorder->Window(), false);
  NotifyOneOfEach(notifier);
  recorder.reset();
}

TEST(ExtractionMessages, TakingLParamZeroGivesNothing) { EXPECT_EQ(TakeEntryCopy(0), nullptr); }

}  // namespace
}  // namespace pelorin
