/*
 * Backs the drive's time either with the steady clock and real sleeps, or with a stored time point
 * that moves only through Advance, under a mutex shared with Now.
 */
#include "emulator/mechanism/clock.h"

#include <thread>

namespace pelorin::emulator {

Clock::TimePoint SteadyClock::Now() { return std::chrono::steady_clock::now(); }

void SteadyClock::SleepFor(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); }

Clock::TimePoint ManualClock::Now() {
  std::lock_guard<std::mutex> hold(mutex_);
  return now_;
}

void ManualClock::SleepFor(std::chrono::nanoseconds duration) { Advance(duration); }

void ManualClock::Advance(std::chrono::nanoseconds duration) {
  std::lock_guard<std::mutex> hold(mutex_);
  now_ += duration;
}

}  // namespace pelorin::emulator
