#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace pelorin::cli {
namespace {

constexpr int kBarWidth = 24;

int Percent(const ProgressState& state) {
  if (state.total <= 0) return 100;
  const std::int64_t done = std::clamp<std::int64_t>(state.done, 0, state.total);
  return static_cast<int>(done * 100 / state.total);
}

}  // namespace

std::string ProgressBar::Line(const ProgressState& state, bool withBar) {
  const int percent = Percent(state);
  std::string bar;
  if (withBar) {
    const int filled = percent * kBarWidth / 100;
    bar = " [" + std::string(static_cast<std::size_t>(filled), '#') +
          std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "]";
  }
  char text[160];
  std::snprintf(text, sizeof text, "track %02d (%d/%d)%s %3d%%  %.1fx  jitter %d  retries %d", state.track,
                state.fileIndex, state.fileCount, bar.c_str(), percent, state.speed, state.jitter, state.retries);
  return text;
}

std::string ProgressBar::Update(const ProgressState& state) {
  if (terminal_) {
    std::string line = Line(state, true);
    if (drawn_ && line == last_) return {};
    drawn_ = true;
    last_ = line;
    // Back to the line's start and clear it, so a shorter line leaves nothing behind.
    return "\r\x1b[K" + line;
  }
  const int quarter = Percent(state) / 25;
  if (state.fileIndex == lastFile_ && quarter <= lastQuarter_) return {};
  lastFile_ = state.fileIndex;
  lastQuarter_ = quarter;
  return Line(state, false) + "\n";
}

std::string ProgressBar::Finish() {
  if (!terminal_ || !drawn_) return {};
  drawn_ = false;
  return "\n";
}

}  // namespace pelorin::cli
