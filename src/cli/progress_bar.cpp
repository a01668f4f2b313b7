#include "cli/progress_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace pelorin::cli {
namespace {

constexpr int kWidestBar = 24;
// A bar narrower than this says less than the percentage beside it.
constexpr int kNarrowestBar = 6;

int Percent(const ProgressState& state) {
  if (state.total <= 0) return 100;
  const std::int64_t done = std::clamp<std::int64_t>(state.done, 0, state.total);
  return static_cast<int>(done * 100 / state.total);
}

std::string Format(const char* format, auto... values) {
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::string Bar(int percent, int width) {
  const int filled = percent * width / 100;
  return " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), '.') + "]";
}

}  // namespace

std::string Duration(double seconds) {
  const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
  const long long h = whole / 3600;
  const long long m = whole / 60 % 60;
  const long long s = whole % 60;
  return h > 0 ? Format("%lld:%02lld:%02lld", h, m, s) : Format("%lld:%02lld", m, s);
}

std::string ProgressBar::Line(const ProgressState& state, std::optional<int> columns) {
  const int percent = Percent(state);
  const std::string head = Format("track %02d (%d/%d)", state.track, state.fileIndex, state.fileCount);
  const std::string share = Format(" %3d%%", percent);
  // The parts after the percentage, in the order shown, each with the rank it keeps its place
  // by: the lower, the longer it stays when the line must be shortened.
  struct Part {
    std::string text;
    int rank;
  };
  const std::array<Part, 5> parts{{
      {Format("  %.1fx", state.speed), 3},
      {Format("  jitter %d", state.jitter), 4},
      {Format("  retries %d", state.retries), 5},
      {"  " + Duration(state.elapsed) + " elapsed", 2},
      {state.remaining ? "  ~" + Duration(*state.remaining) + " left" : std::string(), 1},
  }};
  const auto join = [&](int upToRank, const std::string& bar) {
    std::string line = head + bar + share;
    for (const Part& part : parts) {
      if (part.rank <= upToRank) line += part.text;
    }
    return line;
  };
  if (!columns) return join(5, "");

  const int room = std::max(1, *columns - 1);
  const int full = static_cast<int>(join(5, "").size());
  if (const int barWidth = std::min(kWidestBar, room - full - 3); barWidth >= kNarrowestBar) {
    return join(5, Bar(percent, barWidth));
  }
  for (int rank = 5; rank >= 0; --rank) {
    if (static_cast<int>(join(rank, "").size()) <= room) return join(rank, "");
  }
  // Narrower than the track and its share: cut, since a wrapped line is worse than a short one.
  return join(0, "").substr(0, static_cast<std::size_t>(room));
}

std::string ProgressBar::Update(const ProgressState& state, int columns) {
  if (terminal_) {
    std::string line = Line(state, columns);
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
  return Line(state, std::nullopt) + "\n";
}

std::string ProgressBar::Finish() {
  if (!terminal_ || !drawn_) return {};
  drawn_ = false;
  return "\n";
}

}  // namespace pelorin::cli
