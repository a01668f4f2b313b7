#include "cli/rip_display.h"

#include <algorithm>

#include "cd/frame_sizes.h"
#include "cli/event_json.h"
#include "cli/output.h"
#include "platform/terminal.h"

namespace pelorin::cli {
namespace {


}  // namespace

RipDisplay::RipDisplay(bool eventLines, bool jsonOut) : eventLines_(eventLines), jsonOut_(jsonOut) {}

void RipDisplay::Warning(const std::string& text) { Warn(text); }

void RipDisplay::Notice(const std::string& text) { cli::Notice(text); }

void RipDisplay::Starting(const std::string& musicBrainzStatus, const std::vector<std::string>& notices) {
  if (!jsonOut_) WriteOut("MusicBrainz: " + musicBrainzStatus + "\n");
  for (const std::string& notice : notices) cli::Notice(notice);
  if (!jsonOut_) progress_.emplace(platform::StandardOutputIsTerminal());
  platform::WatchForInterrupt();
}

void RipDisplay::RunPlanned(const ripper::RipPlan& plan) {
  files_ = plan.files;
  passFrames_ = 0;
  for (const auto& file : files_) passFrames_ += file.Frames();
}

void RipDisplay::Emit(const std::string& line) {
  if (eventLines_) WriteOut(line + "\n");
}

void RipDisplay::RunStarted() {
  Emit(EventJson("ExtractionStart"));
  passStarted_ = std::chrono::steady_clock::now();
  framesBefore_ = 0;
  currentFile_ = 0;
  currentDone_ = 0;
}

// A pass after the copy: its own event line, and on a terminal the copy's progress line ends
// and a line says what is read now.
void RipDisplay::PassStarted(ripper::RipPass pass) {
  const bool test = pass == ripper::RipPass::Test;
  Emit(EventJson(test ? "TestPassStart" : "RereadStart"));
  if (!progress_ || !platform::StandardOutputIsTerminal()) return;
  WriteOut(progress_->Finish() + (test ? "test pass: the tracks the database cannot confirm, read again\n"
                                       : "re-reading the frames test and copy disagree on\n"));
}

void RipDisplay::FileStarted(const ripper::FileProgress& file) {
  Emit(FileStartEventJson(file.file, file.start, file.end, file.queueId));
  fileStarted_ = std::chrono::steady_clock::now();
  framesBefore_ += currentDone_;
  currentFile_ = file.queueId;
  currentDone_ = 0;
  ShowProgress(&file);
}

void RipDisplay::Status(std::int32_t status, std::int32_t frame, const ripper::FileProgress* file) {
  Emit(StatusEventJson(status, frame));
  ShowProgress(file);
}

void RipDisplay::FileEnded() { Emit(EventJson("ExtractingFileEnd")); }

void RipDisplay::RunEnded() {
  Emit(EventJson("ExtractionEnd"));
  if (progress_) WriteOut(progress_->Finish());
}

bool RipDisplay::StopRequested() { return platform::Interrupted(); }

void RipDisplay::ShowProgress(const ripper::FileProgress* file) {
  if (!progress_ || file == nullptr) return;
  const auto index = static_cast<std::size_t>(file->queueId - 1);
  const int track = index < files_.size() ? files_[index].number : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStarted_).count();
  const std::int32_t done = file->reached - file->start;
  if (file->queueId == currentFile_) currentDone_ = std::max<std::int32_t>(done, 0);
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - passStarted_).count();
  const std::int64_t passDone = framesBefore_ + currentDone_;
  std::optional<double> remaining;
  // A second's reading is the least that says how fast the drive goes.
  if (elapsed >= 1.0 && passDone > 0) {
    remaining = static_cast<double>(std::max<std::int64_t>(passFrames_ - passDone, 0)) * elapsed /
                static_cast<double>(passDone);
  }
  const ProgressState state{.track = track,
                            .fileIndex = file->queueId,
                            .fileCount = static_cast<int>(files_.size()),
                            .done = done,
                            .total = file->end - file->start,
                            .speed = seconds > 0 ? done / static_cast<double>(kFramesPerSecond) / seconds : 0,
                            .jitter = file->jitterDetected,
                            .retries = file->retries,
                            .elapsed = elapsed,
                            .remaining = remaining};
  WriteOut(progress_->Update(state, platform::TerminalColumns()));
}

}  // namespace pelorin::cli
