// Hostile queue entries and calls in the wrong state, through the control: ranges that hold no
// frames or run off the disc, tracks outside the table, file names the system refuses, a disc
// taken out, and calls made while a run is in progress. Each is reported by the run's events or
// the method's result, and no file that an entry finished is lost to a later one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "control_rig.h"
#include "platform/message_window.h"
#include "recording_encoder.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using testing::AudioDrive;
using testing::ControlRig;
using testing::EventRecorder;
using testing::TempDir;

constexpr std::int16_t kI2Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kI2Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kI4Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kI4Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kFrame = 2352;
constexpr std::size_t kHeaderOnly = 44;

std::vector<std::uint8_t> DiscFrames(std::int32_t first, std::int32_t count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kFrame);
  EXPECT_TRUE(testing::ThreeTrackDisc()->ReadStream(std::int64_t{first} * 2352, bytes.data(), bytes.size()));
  return bytes;
}

// The events from the file start that names the file to its file end.
std::vector<std::string> EventsOfFile(const EventRecorder& events, const std::string& file) {
  std::vector<std::string> found;
  bool inside = false;
  for (const auto& line : events.lines) {
    if (line.rfind("ExtractingFileStart " + file + " ", 0) == 0) inside = true;
    if (inside) found.push_back(line);
    if (inside && line == "ExtractingFileEnd") break;
  }
  return found;
}

bool HasStatus(const std::vector<std::string>& lines, int status, std::int32_t frame) {
  return std::count(lines.begin(), lines.end(), "ExtractionStatus " + std::to_string(status) + " " +
                                                    std::to_string(frame)) > 0;
}

// One control with a drive open and an event recorder; Rip runs the queue to its end.
class QueueRig {
 public:
  explicit QueueRig(std::shared_ptr<emulator::VirtualDrive> drive = AudioDrive())
      : drive_(drive), rig_({{'D', drive}}), events_(std::make_shared<EventRecorder>()) {
    rig_.Host().Connect(events_);
    EXPECT_TRUE(Control().OpenDrive(0));
  }
  CPelorinCtrl& Control() { return rig_.Control(); }
  PelorinHost& Host() { return rig_.Host(); }
  emulator::VirtualDrive& Drive() { return *drive_; }
  EventRecorder& Events() { return *events_; }
  void Rip() {
    ASSERT_TRUE(Control().ExtractAudio());
    ASSERT_TRUE(Host().PumpUntilExtractionEnds(60000));
  }

 private:
  std::shared_ptr<emulator::VirtualDrive> drive_;
  ControlRig rig_;
  std::shared_ptr<EventRecorder> events_;
};

TEST(BadQueue, RangesThatHoldNoFramesGiveAHeaderOnlyFile) {
  const std::pair<std::int32_t, std::int32_t> ranges[] = {
      {100, 100}, {100, 0}, {kI4Max, kI4Min}, {0, kI4Min}, {kI4Max, kI4Max}, {kI4Min, kI4Min}};
  QueueRig rig;
  TempDir dir;
  int n = 0;
  for (const auto& [start, end] : ranges) {
    ++n;
    ASSERT_TRUE(rig.Control().AddRangeToExtractionQueue(start, end, dir.File(std::to_string(n) + ".wav"), n));
  }
  rig.Rip();
  n = 0;
  for (const auto& [start, end] : ranges) {
    ++n;
    const std::string file = dir.File(std::to_string(n) + ".wav");
    SCOPED_TRACE(file);
    EXPECT_EQ(EventsOfFile(rig.Events(), file),
              (std::vector<std::string>{"ExtractingFileStart " + file + " " + std::to_string(start) + " " +
                                            std::to_string(end) + " " + std::to_string(n),
                                        "ExtractionStatus 7 " + std::to_string(start), "ExtractingFileEnd"}));
    EXPECT_EQ(std::filesystem::file_size(file), kHeaderOnly);
  }
}

struct OffTheDiscCase {
  const char* name;
  std::int32_t start;
  std::int32_t end;
  std::int16_t readRetries;
  std::int32_t goodFrames;     // the disc's frames at the start of the file
  std::int32_t framesWritten;  // good ones and the blocks that failed within the limit
  bool aborted;
  std::int32_t lastBlock;      // where the file ended
};

TEST(BadQueue, RangesOffTheDiscReportTheirFailuresAndKeepWhatWasRead) {
  const OffTheDiscCase cases[] = {
      // Three blocks read, then three that fail: the third exceeds the failure limit.
      {"past the lead-out", 4400, 4600, 3, 81, 135, true, 4535},
      {"every frame of the address space", kI4Min, kI4Max, 3, 0, 81, true, kI4Min + 81},
      {"before frame 0", -200, 0, 3, 0, 81, true, -200 + 81},
      // With a single attempt nothing is counted and the file runs to its end.
      {"one attempt", 4490, 4600, 1, 0, 110, false, 4600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueueRig rig;
    TempDir dir;
    const std::string file = dir.File("off.wav");
    rig.Control().SetReadRetries(c.readRetries);
    ASSERT_TRUE(rig.Control().AddRangeToExtractionQueue(c.start, c.end, file, 1));
    rig.Rip();
    const auto lines = EventsOfFile(rig.Events(), file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(HasStatus(lines, RetryFailed, c.start + c.goodFrames));
    EXPECT_EQ(HasStatus(lines, kRetryLimitExceeded, c.lastBlock), c.aborted);
    EXPECT_EQ(HasStatus(lines, FileAborted, c.lastBlock), c.aborted);
    EXPECT_EQ(lines[lines.size() - 2], "ExtractionStatus 7 " + std::to_string(c.lastBlock));
    const auto wav = testing::ParseWav(file);
    ASSERT_TRUE(wav.has_value()) << "a failed file is still a valid WAV file";
    EXPECT_EQ(wav->dataSize, static_cast<std::uint32_t>(c.framesWritten) * kFrame);
    if (c.goodFrames > 0) {
      const auto good = DiscFrames(c.start, c.goodFrames);
      EXPECT_TRUE(std::equal(good.begin(), good.end(), wav->data.begin()));
    }
  }
}

TEST(BadQueue, TracksOutsideTheTableQueueARangeWithoutFrames) {
  const std::pair<std::int16_t, std::pair<std::int32_t, std::int32_t>> cases[] = {
      {kI2Min, {0, 0}}, {-1, {0, 0}}, {0, {0, 0}}, {4, {4500, 4500}}, {100, {0, 0}}, {101, {0, 0}}, {kI2Max, {0, 0}}};
  QueueRig rig;
  TempDir dir;
  for (const auto& [track, range] : cases) {
    ASSERT_TRUE(rig.Control().AddTrackToExtractionQueue(track, dir.File(std::to_string(track) + ".wav"), track));
  }
  rig.Rip();
  for (const auto& [track, range] : cases) {
    const std::string file = dir.File(std::to_string(track) + ".wav");
    SCOPED_TRACE(file);
    const auto lines = EventsOfFile(rig.Events(), file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ExtractingFileStart " + file + " " + std::to_string(range.first) + " " +
                            std::to_string(range.second) + " " + std::to_string(track));
    EXPECT_EQ(std::filesystem::file_size(file), kHeaderOnly);
  }
}

TEST(BadQueue, NamesTheSystemRefusesAreSkippedAndFilesFinishedBeforeAreKept) {
  QueueRig rig;
  TempDir dir;
  const std::string first = dir.File("first.wav");
  const std::string last = dir.File("last.wav");
  std::filesystem::create_directory(dir.Path() / "sub");
  std::string deep = dir.Path().string();
  while (deep.size() <= 5000) deep += "/" + std::string(200, 'd');
  const std::string refused[] = {
      "",
      dir.File(std::string(300, 'n') + ".wav"),   // longer than a name may be
      deep + "/x.wav",                            // longer than a path may be
      dir.File("no/such/folder/x.wav"),
      dir.Path().string(),                        // an existing folder
      dir.File("sub"),
      first + "/",                                // a file taken for a folder
      first + std::string(1, '\0') + ".txt",      // would reach the system as first.wav
  };
  ASSERT_TRUE(rig.Control().AddRangeToExtractionQueue(0, 30, first, 0));
  for (const auto& name : refused) ASSERT_TRUE(rig.Control().AddRangeToExtractionQueue(100, 130, name, 1));
  ASSERT_TRUE(rig.Control().AddRangeToExtractionQueue(200, 230, dir.File("sub/../last.wav"), 2));
  rig.Rip();

  for (const auto& name : refused) {
    SCOPED_TRACE(name.size() > 80 ? name.substr(0, 80) + "..." : name);
    EXPECT_EQ(EventsOfFile(rig.Events(), name),
              (std::vector<std::string>{"ExtractingFileStart " + name + " 100 130 1", "ExtractionStatus 10 0",
                                        "ExtractingFileEnd"}));
  }
  const auto kept = testing::ParseWav(first);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->data == DiscFrames(0, 30)) << "the first entry's file is intact";
  const auto after = testing::ParseWav(last);
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->data == DiscFrames(200, 30)) << "the entry after the refused ones still ran";
  EXPECT_EQ(rig.Events().lines.back(), "ExtractionEnd");
}

TEST(BadQueue, ARunWithoutADiscEndsBeforeAnyFileAndLeavesExistingFilesAlone) {
  auto drive = AudioDrive();
  QueueRig rig(drive);
  TempDir dir;
  const std::string existing = dir.File("keep.wav");
  std::ofstream(existing, std::ios::binary) << "not written by the rip";
  drive->ChangeDisc(nullptr);
  ASSERT_TRUE(rig.Control().AddTrackToExtractionQueue(2, existing, 1)) << "queued from the empty table";
  rig.Rip();
  EXPECT_EQ(rig.Events().lines,
            (std::vector<std::string>{"ExtractionStart", "ExtractionStatus 13 0", "ExtractionEnd"}));
  const auto bytes = testing::ReadWholeFile(existing);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "not written by the rip");

  // With the disc back the queued entry is the empty range it was queued as; a name the host
  // gives again is replaced, as the host asked.
  drive->ChangeDisc(testing::ThreeTrackDisc());
  rig.Rip();
  EXPECT_EQ(std::filesystem::file_size(existing), kHeaderOnly);
}

TEST(BadQueue, CallsDuringAThreadedRunDoNotReachIt) {
  emulator::DriveProfile slow;
  slow.simulatedReadSpeed = 8;
  QueueRig rig(AudioDrive({}, slow));
  auto& control = rig.Control();
  TempDir dir;
  const std::string file = dir.File("steady.wav");
  ASSERT_TRUE(control.AddRangeToExtractionQueue(0, 300, file, 1));
  ASSERT_TRUE(control.ExtractAudio());
  // Once the first block is reported the run holds the queue and has taken what it works with.
  for (int wait = 0; wait < 6000 && rig.Events().lines.size() < 3; ++wait) platform::PumpMessages(10);
  ASSERT_GE(rig.Events().lines.size(), 3u);
  // Values the run could not work with, a drive change and a switch to the encoder.
  ASSERT_FALSE(control.SetBlocks(0));
  control.SetJitterOverLap(kI2Max);
  control.SetReadRetries(kI2Min);
  control.SetJitterMode(static_cast<eJitterMode>(kI4Min));
  control.SetUseExternalEncoder(true);
  EXPECT_FALSE(control.OpenDrive(-1));
  // The queue is the run's until it ends: an entry added now waits for the file to be finished.
  ASSERT_TRUE(control.AddRangeToExtractionQueue(0, 10, dir.File("later.wav"), 2));
  const auto wav = testing::ParseWav(file);
  ASSERT_TRUE(wav.has_value());
  EXPECT_TRUE(wav->data == DiscFrames(0, 300));
  ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));
  EXPECT_FALSE(std::filesystem::exists(dir.File("later.wav")));
  EXPECT_FALSE(control.ExtractAudio()) << "no drive is open any more";
  EXPECT_EQ(control.GetJitterOverLap(), kI2Max);
  EXPECT_EQ(control.GetReadRetries(), kI2Min);
}

TEST(BadQueue, ExtractAudioDuringAThreadedRunWaitsForItAndRunsTheQueueAgain) {
  emulator::DriveProfile slow;
  slow.simulatedReadSpeed = 8;
  QueueRig rig(AudioDrive({}, slow));
  TempDir dir;
  ASSERT_TRUE(rig.Control().AddRangeToExtractionQueue(0, 150, dir.File("twice.wav"), 1));
  ASSERT_TRUE(rig.Control().ExtractAudio());
  ASSERT_TRUE(rig.Control().ExtractAudio());
  ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));
  ASSERT_TRUE(rig.Host().PumpUntilExtractionEnds(60000));
  const auto& lines = rig.Events().lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ExtractionStart"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ExtractingFileEnd"), 2);
  // The second run starts only after the first has ended: its events never interleave.
  const auto firstEnd = std::find(lines.begin(), lines.end(), "ExtractionEnd");
  ASSERT_NE(firstEnd, lines.end());
  ASSERT_NE(firstEnd + 1, lines.end());
  EXPECT_EQ(*(firstEnd - 1), "ExtractingFileEnd");
  EXPECT_EQ(*(firstEnd + 1), "ExtractionStart");
  const auto wav = testing::ParseWav(dir.File("twice.wav"));
  ASSERT_TRUE(wav.has_value());
  EXPECT_TRUE(wav->data == DiscFrames(0, 150));
}

// Acts from the events of a run in place, at the first status of the first file.
class ActingEvents : public EventRecorder {
 public:
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override {
    EventRecorder::ExtractionStatus(status, frame);
    if (status == ReadingData && act) std::exchange(act, nullptr)();
  }
  std::function<void()> act;
};

struct InPlaceCase {
  const char* name;
  std::function<void(CPelorinCtrl&, emulator::VirtualDrive&)> act;
  std::vector<std::uint32_t> bytes;        // what the encoder got per file
  std::vector<std::pair<int, int>> statuses;  // statuses that must be among the events
};

TEST(BadQueue, CallsFromTheEventsOfARunInPlaceAreAnsweredAndReported) {
  const std::int32_t i27 = 27;
  const InPlaceCase cases[] = {
      {"extract again", [](CPelorinCtrl& c, emulator::VirtualDrive&) { EXPECT_FALSE(c.ExtractAudio()); },
       {100 * kFrame, 50 * kFrame}, {}},
      {"no drive", [](CPelorinCtrl& c, emulator::VirtualDrive&) { EXPECT_FALSE(c.OpenDrive(kI2Min)); },
       {100 * kFrame, 50 * kFrame}, {}},
      {"odd settings",
       [](CPelorinCtrl& c, emulator::VirtualDrive&) {
         c.SetJitterOverLap(-1);
         c.SetReadRetries(0);
         c.SetUseExternalEncoder(false);
       },
       {100 * kFrame, 50 * kFrame}, {}},
      // The encoder let go in the middle of a file: that file is aborted, the next not created.
      {"encoder gone", [](CPelorinCtrl& c, emulator::VirtualDrive&) { EXPECT_FALSE(c.SetEncoder(nullptr)); },
       {27 * kFrame}, {{FileWriteError, i27}, {FileAborted, i27}, {FileCloseError, 0}, {FileCreateError, 0}}},
      // The disc taken out in the middle of a file: the failure limit ends it, the next fails too.
      {"disc out", [](CPelorinCtrl&, emulator::VirtualDrive& d) { d.SetTrayOpen(true); },
       {81 * kFrame, 50 * kFrame}, {{RetryFailed, i27}, {kRetryLimitExceeded, 81}, {FileAborted, 81}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto drive = AudioDrive();
    ControlRig rig({{'D', drive}});
    auto& control = rig.Control();
    auto events = std::make_shared<ActingEvents>();
    events->act = [&control, &drive, &c] { c.act(control, *drive); };
    rig.Host().Connect(events);
    auto encoder = std::make_shared<testing::RecordingEncoder>();
    ASSERT_TRUE(control.SetEncoder(encoder));
    control.SetUseExternalEncoder(true);
    ASSERT_TRUE(control.OpenDrive(0));
    control.AddRangeToExtractionQueue(0, 100, "a", 1);
    control.AddRangeToExtractionQueue(100, 150, "b", 2);

    EXPECT_TRUE(control.ExtractAudio());
    EXPECT_EQ(events->lines.back(), "ExtractionEnd") << "the run ended inside the call";
    EXPECT_EQ(encoder->bytes, c.bytes);
    for (const auto& [status, frame] : c.statuses) EXPECT_TRUE(HasStatus(events->lines, status, frame)) << status;
  }
}

}  // namespace
}  // namespace pelorin
