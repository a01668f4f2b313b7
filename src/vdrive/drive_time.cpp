#include "vdrive/drive_time.h"

#include <thread>

namespace pelorin::vdrive {

DriveTimeClock::TimePoint DriveTimeClock::Now() {
  // Without sleeping, time is what the drive spent: audio play then moves only as reads take time.
  if (!sleeps_) return start_ + Spent();
  return std::chrono::steady_clock::now();
}

void DriveTimeClock::SleepFor(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return;
  spent_.fetch_add(duration.count());
  if (sleeps_) std::this_thread::sleep_for(duration);
}

}  // namespace pelorin::vdrive
