// The time base of the virtual drive: audio play advances with it and simulated read speed
// sleeps on it. Tests hand the drive a ManualClock so that nothing depends on the wall clock.
#pragma once

#include <chrono>
#include <mutex>

namespace pelorin::emulator {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint Now() = 0;
  virtual void SleepFor(std::chrono::nanoseconds duration) = 0;
};

class SteadyClock final : public Clock {
 public:
  TimePoint Now() override;
  void SleepFor(std::chrono::nanoseconds duration) override;
};

// Stands still until a test advances it; a simulated sleep advances it instead of waiting.
class ManualClock final : public Clock {
 public:
  TimePoint Now() override;
  void SleepFor(std::chrono::nanoseconds duration) override;
  void Advance(std::chrono::nanoseconds duration);

 private:
  std::mutex mutex_;
  TimePoint now_{};
};

}  // namespace pelorin::emulator
