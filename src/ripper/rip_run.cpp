#include "ripper/rip_run.h"

#include <memory>
#include <string>

#include "engine/extraction_types.h"
#include "ripper/output/file_commit.h"

namespace pelorin::ripper {
namespace {

// Keeps the rip's record as the control's events arrive and passes each on to the observer.
class RunEvents final : public PelorinEvents {
 public:
  RunEvents(CPelorinCtrl& control, RipObserver& observer) : control_(control), observer_(observer) {}

  void ExtractionStart() override {
    observer_.RunStarted();
    CancelWhenAsked();
  }
  void ExtractionEnd() override {
    observer_.RunEnded();
    CancelWhenAsked();
  }
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override {
    tracker_.Status(status, frame);
    observer_.Status(status, frame, tracker_.Current());
    CancelWhenAsked();
  }
  void ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end,
                           std::int32_t queueId) override {
    tracker_.FileStart(file, start, end, queueId);
    observer_.FileStarted(tracker_.Files().back());
    CancelWhenAsked();
  }
  void ExtractingFileEnd() override {
    tracker_.FileEnd();
    observer_.FileEnded();
    CancelWhenAsked();
  }

  const RipTracker& Tracker() const { return tracker_; }

 private:
  void CancelWhenAsked() {
    // Cancelling may deliver further events, which must not cancel again.
    if (cancelled_ || !observer_.StopRequested()) return;
    cancelled_ = true;
    control_.CancelExtraction();
  }

  CPelorinCtrl& control_;
  RipObserver& observer_;
  RipTracker tracker_;
  bool cancelled_ = false;
};

// The observer lives only as long as the run: its events are connected for the run alone.
class Connection {
 public:
  Connection(PelorinHost& host, std::shared_ptr<PelorinEvents> events)
      : host_(host), cookie_(host.Connect(std::move(events))) {}
  ~Connection() { host_.Disconnect(cookie_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

 private:
  PelorinHost& host_;
  std::uint32_t cookie_;
};

void Queue(CPelorinCtrl& control, const RipPlan& plan) {
  control.ClearExtractionQueue();
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    const auto queueId = static_cast<std::int32_t>(i + 1);
    // A track that the drive's offset moves is read as the frames that deliver it, still under
    // the file's own name and number: the output keeps exactly the track's bytes of them.
    const FrameRange reads = file.window.read;
    if (!file.wholeTrack || !(reads == FrameRange{file.start, file.end})) {
      control.AddRangeToExtractionQueue(reads.start, reads.end, MarkedPath(file).string(), queueId);
    } else {
      control.AddTrackToExtractionQueue(static_cast<std::int16_t>(file.number), MarkedPath(file).string(), queueId);
    }
  }
}

RipSummary Summarize(const RipPlan& plan, const RipTracker& tracker, const RipOutput& output) {
  RipSummary summary;
  summary.runFailure = tracker.RunFailure();
  summary.cueSheet = plan.cueSheet.string();
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    FileResult result;
    result.planned = plan.files[i];
    for (const FileProgress& progress : tracker.Files()) {
      if (progress.queueId == static_cast<std::int32_t>(i + 1)) result.progress = progress;
    }
    const TrackChecksums& checksums = output.Checksums(i);
    result.frames = static_cast<std::uint32_t>(checksums.Bytes() / kFrameBytes);
    result.crc32 = checksums.Crc();
    result.writeProblem = output.Problem(i);
    if (checksums.Accurate()) {
      result.accurateRipV1 = checksums.Accurate()->V1();
      result.accurateRipV2 = checksums.Accurate()->V2();
    }
    summary.files.push_back(std::move(result));
  }
  return summary;
}

}  // namespace

Result<RipSummary> RunPlan(PelorinHost& host, const RipPlan& plan, const std::shared_ptr<RipOutput>& output,
                           RipObserver& observer) {
  using Answer = Result<RipSummary>;
  CPelorinCtrl& control = ControlOf(host);
  auto events = std::make_shared<RunEvents>(control, observer);
  const Connection connection(host, events);

  Queue(control, plan);
  observer.RunPlanned(plan);
  control.SetUseExternalEncoder(true);
  if (!control.SetEncoder(output)) return Answer::Fail("the control refused the encoder");
  const bool extracted = control.ExtractAudio();
  // The files the run closed may still be encoding: what a pass leaves is finished files.
  output->Settle();
  if (!extracted) return Answer::Fail("the extraction did not start");
  // A pass leaves its files under their marked names: whoever runs the last pass commits them.
  RipSummary summary = Summarize(plan, events->Tracker(), *output);
  RecordMarkedFiles(summary);
  return summary;
}

}  // namespace pelorin::ripper
