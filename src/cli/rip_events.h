// The rip's event sink: it follows the run for the summary, writes --events lines and keeps
// the progress display, all on the host's thread as the control fires the events.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cli/progress_bar.h"
#include "cli/rip_plan.h"
#include "cli/rip_tracker.h"
#include "control/pelorin_events.h"

namespace pelorin::cli {

class RipEvents final : public PelorinEvents {
 public:
  // `progress` is nothing when standard output carries JSON. `cancel` is called once, from the
  // first event after an interrupt.
  RipEvents(const RipPlan& plan, bool eventLines, std::optional<ProgressBar> progress, std::function<void()> cancel);

  void ExtractionStart() override;
  void ExtractionEnd() override;
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override;
  void ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end,
                           std::int32_t queueId) override;
  void ExtractingFileEnd() override;

  const RipTracker& Tracker() const { return tracker_; }

 private:
  void Emit(const std::string& line);
  void CancelWhenInterrupted();
  void ShowProgress();

  const RipPlan& plan_;
  bool eventLines_;
  std::optional<ProgressBar> progress_;
  RipTracker tracker_;
  std::chrono::steady_clock::time_point fileStarted_{};
  std::function<void()> cancel_;
};

}  // namespace pelorin::cli
