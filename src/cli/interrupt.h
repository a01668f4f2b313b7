// Ctrl-C during a rip: the first interrupt asks the control to cancel, so the file in progress is
// closed as a valid WAV file and the summary still comes; a second one ends the tool at once.
#pragma once

namespace pelorin::cli {

void WatchForInterrupt();
bool Interrupted();

}  // namespace pelorin::cli
