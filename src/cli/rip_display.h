// What the tool shows while a rip runs: the --events lines and the progress display, written
// on the host's thread as the rip reports each event. An interrupt asks the rip to stop.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "cli/progress_bar.h"
#include "ripper/rip_disc.h"
#include "ripper/rip_plan.h"

namespace pelorin::cli {

class RipDisplay final : public ripper::RipDiscObserver {
 public:
  // No progress when standard output carries JSON.
  RipDisplay(bool eventLines, bool jsonOut);
  void Warning(const std::string& text) override;
  void Notice(const std::string& text) override;
  void Starting(const std::string& musicBrainzStatus, const std::vector<std::string>& notices) override;

  void RunPlanned(const ripper::RipPlan& plan) override;
  void RunStarted() override;
  void PassStarted(ripper::RipPass pass) override;
  void FileStarted(const ripper::FileProgress& file) override;
  void Status(std::int32_t status, std::int32_t frame, const ripper::FileProgress* file) override;
  void FileEnded() override;
  void RunEnded() override;
  bool StopRequested() override;

 private:
  void Emit(const std::string& line);
  void ShowProgress(const ripper::FileProgress* file);

  std::vector<ripper::PlannedFile> files_;  // of the pass, by queue id - 1
  bool eventLines_;
  bool jsonOut_;
  std::optional<ProgressBar> progress_;
  std::chrono::steady_clock::time_point fileStarted_{};
  // The pass's clock and how far it had read, for the elapsed time and the estimate.
  std::chrono::steady_clock::time_point passStarted_{};
  std::int64_t passFrames_ = 0;     // frames of the files the pass is to read
  std::int64_t framesBefore_ = 0;   // of the pass's files finished before the current one
  std::int32_t currentFile_ = 0;    // its queue id
  std::int32_t currentDone_ = 0;
};

}  // namespace pelorin::cli
