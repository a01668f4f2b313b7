// The virtual drive's clock inside another program: it keeps count of the time the drive's
// timing model spent, so that a run can say how long its drive worked. On the real clock the
// drive also sleeps for it, as a mechanism would take it; on the counting clock alone it does
// not, and a benchmark reads off drive seconds without waiting for them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "emulator/mechanism/clock.h"

namespace pelorin::vdrive {

class DriveTimeClock final : public emulator::Clock {
 public:
  explicit DriveTimeClock(bool sleeps) : sleeps_(sleeps) {}
  TimePoint Now() override;
  void SleepFor(std::chrono::nanoseconds duration) override;
  std::chrono::nanoseconds Spent() const { return std::chrono::nanoseconds(spent_.load()); }

 private:
  const bool sleeps_;
  const TimePoint start_ = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> spent_{0};
};

}  // namespace pelorin::vdrive
