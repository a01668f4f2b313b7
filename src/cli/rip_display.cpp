#include "cli/rip_display.h"

#include "cli/event_json.h"
#include "cli/interrupt.h"
#include "cli/output.h"

namespace pelorin::cli {
namespace {

constexpr double kFramesPerSecond = 75.0;

}  // namespace

RipDisplay::RipDisplay(const ripper::RipPlan& plan, bool eventLines, std::optional<ProgressBar> progress)
    : plan_(plan), eventLines_(eventLines), progress_(std::move(progress)) {}

void RipDisplay::Emit(const std::string& line) {
  if (eventLines_) WriteOut(line + "\n");
}

void RipDisplay::RunStarted() { Emit(EventJson("ExtractionStart")); }

// A pass after the copy: its own event line, and on a terminal the copy's progress line ends
// and a line says what is read now.
void RipDisplay::PassStarted(ripper::RipPass pass) {
  const bool test = pass == ripper::RipPass::Test;
  Emit(EventJson(test ? "TestPassStart" : "RereadStart"));
  if (!progress_ || !StandardOutputIsTerminal()) return;
  WriteOut(progress_->Finish() + (test ? "test pass: the tracks the database cannot confirm, read again\n"
                                       : "re-reading the frames test and copy disagree on\n"));
}

void RipDisplay::FileStarted(const ripper::FileProgress& file) {
  Emit(FileStartEventJson(file.file, file.start, file.end, file.queueId));
  fileStarted_ = std::chrono::steady_clock::now();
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

bool RipDisplay::StopRequested() { return Interrupted(); }

void RipDisplay::ShowProgress(const ripper::FileProgress* file) {
  if (!progress_ || file == nullptr) return;
  // Queue identifiers are the plan's file numbers, counted from 1.
  const auto index = static_cast<std::size_t>(file->queueId - 1);
  const int track = index < plan_.files.size() ? plan_.files[index].number : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStarted_).count();
  const std::int32_t done = file->reached - file->start;
  const ProgressState state{.track = track,
                            .fileIndex = file->queueId,
                            .fileCount = static_cast<int>(plan_.files.size()),
                            .done = done,
                            .total = file->end - file->start,
                            .speed = seconds > 0 ? done / kFramesPerSecond / seconds : 0,
                            .jitter = file->jitterDetected,
                            .retries = file->retries};
  WriteOut(progress_->Update(state));
}

}  // namespace pelorin::cli
