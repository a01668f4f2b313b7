// Extraction through the control: threaded runs whose events arrive on the host's thread while
// it pumps, and runs in place that feed the host's encoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "control_rig.h"
#include "recording_encoder.h"
#include "control/pelorin_events.h"
#include "platform/drive_table.h"
#include "platform/message_window.h"
#include "platform/sync.h"
#include "support/temp_dir.h"

namespace pelorin {
namespace {

using testing::AudioDrive;
using testing::ControlRig;
using testing::EventRecorder;
using testing::RecordingEncoder;

constexpr std::uint32_t kFrame = 2352;

TEST(Extraction, ThreadedRunDeliversItsEventsInOrderOnTheHostThread) {
  ControlRig rig({{'D', AudioDrive()}});
  auto& control = rig.Control();
  auto events = std::make_shared<EventRecorder>();
  rig.Host().Connect(events);
  testing::TempDir dir;
  ASSERT_TRUE(control.OpenDrive(0));
  ASSERT_TRUE(control.AddTrackToExtractionQueue(2, dir.File("two.wav"), 22));
  ASSERT_TRUE(control.AddRangeToExtractionQueue(0, 100, dir.File("range.wav"), 7));

  ASSERT_TRUE(control.ExtractAudio());
  ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));

  std::vector<std::string> files;
  for (const auto& line : events->lines) {
    if (line.rfind("ExtractionStatus", 0) != 0) files.push_back(line);
  }
  EXPECT_EQ(files, (std::vector<std::string>{"ExtractionStart",
                                             "ExtractingFileStart " + dir.File("two.wav") + " 2250 3750 22",
                                             "ExtractingFileEnd",
                                             "ExtractingFileStart " + dir.File("range.wav") + " 0 100 7",
                                             "ExtractingFileEnd", "ExtractionEnd"}));
  // A file's block loop ends with ReadingData at the range's end, once more than the last block.
  const auto endOfTrack = std::find(events->lines.begin(), events->lines.end(), "ExtractingFileEnd");
  ASSERT_NE(endOfTrack, events->lines.begin());
  EXPECT_EQ(*(endOfTrack - 1), "ExtractionStatus 7 3750");
  for (const auto thread : events->threads) EXPECT_EQ(thread, platform::CurrentThreadId());
  EXPECT_EQ(std::filesystem::file_size(dir.File("two.wav")), 44u + 1500u * kFrame);
  EXPECT_EQ(std::filesystem::file_size(dir.File("range.wav")), 44u + 100u * kFrame);
}

TEST(Extraction, TheQueueStaysForASecondRun) {
  ControlRig rig({{'D', AudioDrive()}});
  auto& control = rig.Control();
  auto events = std::make_shared<EventRecorder>();
  rig.Host().Connect(events);
  testing::TempDir dir;
  ASSERT_TRUE(control.OpenDrive(0));
  ASSERT_TRUE(control.AddRangeToExtractionQueue(0, 30, dir.File("a.wav"), 1));
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(control.ExtractAudio());
    ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));
  }
  EXPECT_EQ(std::count(events->lines.begin(), events->lines.end(), "ExtractionStart"), 2);
  control.ClearExtractionQueue();
  EXPECT_FALSE(control.ExtractAudio()) << "an empty queue starts nothing";
  rig.Host().PumpPending();
  EXPECT_EQ(std::count(events->lines.begin(), events->lines.end(), "ExtractionStart"), 2);
}

TEST(Extraction, CancelReturnsAfterTheRunAndTheTailStillArrives) {
  emulator::DriveProfile slow;
  slow.simulatedReadSpeed = 8;
  ControlRig rig({{'D', AudioDrive({}, slow)}});
  auto& control = rig.Control();
  auto events = std::make_shared<EventRecorder>();
  rig.Host().Connect(events);
  testing::TempDir dir;
  ASSERT_TRUE(control.OpenDrive(0));
  ASSERT_TRUE(control.AddTrackToExtractionQueue(1, dir.File("one.wav"), 1));
  ASSERT_TRUE(control.AddTrackToExtractionQueue(2, dir.File("two.wav"), 2));
  ASSERT_TRUE(control.ExtractAudio());
  control.CancelExtraction();
  EXPECT_TRUE(events->lines.empty()) << "nothing is delivered before the host pumps";
  ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));

  const auto& lines = events->lines;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[lines.size() - 4].rfind("ExtractionStatus 7 ", 0), 0u);
  EXPECT_EQ(lines[lines.size() - 3], "ExtractingFileEnd");
  EXPECT_EQ(lines[lines.size() - 2].rfind("ExtractionStatus 14 ", 0), 0u);
  EXPECT_EQ(lines.back(), "ExtractionEnd");
  EXPECT_FALSE(std::filesystem::exists(dir.File("two.wav"))) << "later entries are not started";
}

TEST(Extraction, ControlWithoutAWindowRefusesToExtract) {
  platform::DriveTable::Set({});
  platform::DriveTable::AttachVirtualDevice('D', AudioDrive());
  {
    CPelorinCtrl unsited;
    auto events = std::make_shared<EventRecorder>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(unsited.Events().Advise(std::make_shared<PelorinEventsDispatch>(events), cookie), automation::kOk);
    ASSERT_TRUE(unsited.OpenDrive(0));
    ASSERT_TRUE(unsited.AddRangeToExtractionQueue(0, 30, "never.wav", 1));
    EXPECT_FALSE(unsited.ExtractAudio());
    platform::PumpMessages(0);
    EXPECT_TRUE(events->lines.empty());
  }
  platform::DriveTable::Reset();
}

// Calls back into the control from inside the run's first file start.
class ReentrantEvents : public EventRecorder {
 public:
  void ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t id) override {
    EventRecorder::ExtractingFileStart(file, start, end, id);
    if (id == 1 && onFirstFile) onFirstFile();
  }
  std::function<void()> onFirstFile;
};

struct InPlaceCase {
  const char* name;
  std::function<void(CPelorinCtrl&)> reentry;
  std::vector<std::string> files;
  std::vector<std::uint32_t> bytes;
};

TEST(Extraction, RunInPlaceFeedsTheEncoderAndHonoursCallsFromItsHandlers) {
  const InPlaceCase cases[] = {
      {"nothing", nullptr, {"a", "b"}, {100 * kFrame, 50 * kFrame}},
      {"add", [](CPelorinCtrl& c) { c.AddRangeToExtractionQueue(200, 210, "c", 3); }, {"a", "b", "c"},
       {100 * kFrame, 50 * kFrame, 10 * kFrame}},
      {"clear", [](CPelorinCtrl& c) { c.ClearExtractionQueue(); }, {"a"}, {100 * kFrame}},
      {"cancel", [](CPelorinCtrl& c) { c.CancelExtraction(); }, {"a"}, {27 * kFrame}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRig rig({{'D', AudioDrive()}});
    auto& control = rig.Control();
    auto events = std::make_shared<ReentrantEvents>();
    if (c.reentry) events->onFirstFile = [&control, &c] { c.reentry(control); };
    rig.Host().Connect(events);
    auto encoder = std::make_shared<RecordingEncoder>();
    ASSERT_TRUE(control.SetEncoder(encoder));
    control.SetUseExternalEncoder(true);
    ASSERT_TRUE(control.OpenDrive(0));
    control.AddRangeToExtractionQueue(0, 100, "a", 1);
    control.AddRangeToExtractionQueue(100, 150, "b", 2);

    EXPECT_TRUE(control.ExtractAudio());
    ASSERT_FALSE(events->lines.empty());
    EXPECT_EQ(events->lines.back(), "ExtractionEnd") << "the run ended inside the call";
    EXPECT_EQ(encoder->files, c.files);
    EXPECT_EQ(encoder->bytes, c.bytes);
  }
}

TEST(Extraction, SetEncoderNeedsAnObjectThatOffersTheEncoderInterface) {
  ControlRig rig({});
  class NotAnEncoder : public automation::TableDispatch<NotAnEncoder> {
   public:
    static const automation::DispatchTable<NotAnEncoder>& DispatchMap() {
      static const automation::DispatchTable<NotAnEncoder> table("Test.Other");
      return table;
    }
  };
  EXPECT_FALSE(rig.Control().SetEncoderObject(nullptr));
  EXPECT_FALSE(rig.Control().SetEncoderObject(std::make_shared<NotAnEncoder>()));
  EXPECT_TRUE(rig.Control().SetEncoderObject(std::make_shared<RecordingEncoder>()));
}

}  // namespace
}  // namespace pelorin
