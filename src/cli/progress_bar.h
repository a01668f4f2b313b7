// The rip's progress display. On a terminal one line is redrawn in place, never wider than the
// terminal, so that it cannot wrap into new lines; otherwise, for logs and pipes, a plain line is
// written when a file starts and at every quarter of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelorin::cli {

struct ProgressState {
  int track = 0;             // the file's track number
  int fileIndex = 0;         // 1-based
  int fileCount = 0;
  std::int32_t done = 0;     // frames of the file read so far
  std::int32_t total = 0;    // frames of the file
  double speed = 0;          // a multiple of 1x, 75 frames a second
  int jitter = 0;            // jitter seen in the file
  int retries = 0;           // blocks read again in the file
  double elapsed = 0;                // seconds since the pass began
  std::optional<double> remaining;   // seconds the pass is estimated to need still
};

class ProgressBar {
 public:
  explicit ProgressBar(bool terminal) : terminal_(terminal) {}

  // What to write for this state on a terminal `columns` wide (ignored elsewhere); empty when
  // the display is already up to date.
  std::string Update(const ProgressState& state, int columns = kDefaultColumns);
  // What ends the display before other output follows.
  std::string Finish();

  // The line's text without any terminal control. With `columns`, the bar's form, at most
  // columns - 1 characters wide: a terminal may wrap a line that reaches its last column.
  // The bar narrows first; then the parts that matter least are left out.
  static std::string Line(const ProgressState& state, std::optional<int> columns);

  static constexpr int kDefaultColumns = 80;

 private:
  bool terminal_;
  bool drawn_ = false;
  std::string last_;
  int lastFile_ = 0;
  int lastQuarter_ = -1;
};

// "0:42", "12:05", "1:02:07".
std::string Duration(double seconds);

}  // namespace pelorin::cli
