#include "cli/rip_events.h"

#include "cli/event_json.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "engine/extraction_types.h"

namespace pelorin::cli {
namespace {

constexpr double kFramesPerSecond = 75.0;

}  // namespace

RipEvents::RipEvents(const RipPlan& plan, bool eventLines, std::optional<ProgressBar> progress,
                     std::function<void()> cancel)
    : plan_(plan), eventLines_(eventLines), progress_(std::move(progress)), cancel_(std::move(cancel)) {}

void RipEvents::Emit(const std::string& line) {
  if (eventLines_) WriteOut(line + "\n");
  CancelWhenInterrupted();
}

void RipEvents::CancelWhenInterrupted() {
  if (!cancel_ || !Interrupted()) return;
  // Taken out first: cancelling may deliver further events, which must not cancel again.
  const auto cancel = std::move(cancel_);
  cancel_ = nullptr;
  cancel();
}

void RipEvents::ExtractionStart() {
  Emit(EventJson("ExtractionStart"));
}

void RipEvents::ExtractionEnd() {
  Emit(EventJson("ExtractionEnd"));
  if (progress_) WriteOut(progress_->Finish());
}

void RipEvents::ExtractionStatus(std::int32_t status, std::int32_t frame) {
  tracker_.Status(status, frame);
  Emit(StatusEventJson(status, frame));
  ShowProgress();
}

void RipEvents::ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end,
                                    std::int32_t queueId) {
  tracker_.FileStart(file, start, end, queueId);
  Emit(FileStartEventJson(file, start, end, queueId));
  fileStarted_ = std::chrono::steady_clock::now();
  ShowProgress();
}

void RipEvents::ExtractingFileEnd() {
  tracker_.FileEnd();
  Emit(EventJson("ExtractingFileEnd"));
}

void RipEvents::ShowProgress() {
  const FileProgress* file = tracker_.Current();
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
