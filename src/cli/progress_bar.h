// The rip's progress display. On a terminal one line is redrawn in place; otherwise, for logs
// and pipes, a plain line is written when a file starts and at every quarter of it.
#pragma once

#include <cstdint>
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
};

class ProgressBar {
 public:
  explicit ProgressBar(bool terminal) : terminal_(terminal) {}

  // What to write for this state; empty when the display is already up to date.
  std::string Update(const ProgressState& state);
  // What ends the display before other output follows.
  std::string Finish();

  // The line's text without any terminal control, for both forms.
  static std::string Line(const ProgressState& state, bool withBar);

 private:
  bool terminal_;
  bool drawn_ = false;
  std::string last_;
  int lastFile_ = 0;
  int lastQuarter_ = -1;
};

}  // namespace pelorin::cli
