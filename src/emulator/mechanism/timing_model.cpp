#include "emulator/mechanism/timing_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cd/frame_sizes.h"

namespace pelorin::emulator {
namespace {

// The disc's geometry: the program area runs from 25 mm out to at most 58 mm along a spiral of
// 1.6 um pitch scanned at 1.2 m/s, the slowest velocity allowed and the one that puts the 74th
// minute at the outer edge.
constexpr double kInnerRadius = 0.025;
constexpr double kOuterRadius = 0.058;
constexpr double kTrackPitch = 1.6e-6;
constexpr double kScanningVelocity = 1.2;
// The area inside the spiral grows by velocity x pitch each second of playing time, so the square
// of its radius grows by that over pi.
constexpr double kAreaPerFrame = kScanningVelocity * kTrackPitch / (std::numbers::pi * kFramesPerSecond);

// Single speed in SET CD SPEED's kB/s: a drive runs at the whole multiple of it that the chosen
// rate reaches.
constexpr std::uint32_t kSingleSpeedKBps = 176;

double RadiusAt(double frame) { return std::sqrt(kInnerRadius * kInnerRadius + kAreaPerFrame * std::max(frame, 0.0)); }

double FrameAt(double radius) { return (radius * radius - kInnerRadius * kInnerRadius) / kAreaPerFrame; }

std::chrono::nanoseconds Seconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// At a constant angular velocity the head crosses one track pitch per revolution, and the disc
// turns speed x velocity / outer radius radians a second; so crossing a radial distance takes
// the same time wherever on the disc it lies.
double AngularSeconds(std::uint32_t speed, double fromRadius, double toRadius) {
  return 2 * std::numbers::pi * kOuterRadius * (toRadius - fromRadius) / (speed * kScanningVelocity * kTrackPitch);
}

void Sleep(DriveState& state, std::chrono::nanoseconds duration) {
  if (duration > std::chrono::nanoseconds::zero()) state.clock->SleepFor(duration);
}

}  // namespace

double FrameRadius(std::int32_t lba) { return RadiusAt(lba); }

std::chrono::nanoseconds SeekTime(const DriveProfile& profile, std::int32_t from, std::int32_t to) {
  if (from == to) return {};
  const double stroke = std::abs(FrameRadius(to) - FrameRadius(from)) / (kOuterRadius - kInnerRadius);
  const double settle = profile.seekSettleMs;
  const double travel = std::max(0.0, profile.fullStrokeSeekMs - settle);
  // The sled speeds up over half the way and brakes over the other half, so its time grows with
  // the square root of the distance; landing on the track costs the same however short the move.
  return Seconds((settle + travel * std::sqrt(stroke)) / 1000);
}

std::chrono::nanoseconds TransferTime(const DriveProfile& profile, std::uint16_t readSpeedKBps, std::int32_t lba,
                                      std::uint32_t frames) {
  const std::uint32_t top = profile.simulatedReadSpeed;
  if (top == 0 || frames == 0) return {};
  // A drive slowed down by SET CD SPEED reads no faster than it was told.
  const std::uint32_t speed = std::max(1u, std::min<std::uint32_t>(top, readSpeedKBps / kSingleSpeedKBps));
  if (profile.spindle == Spindle::ConstantLinear) {
    return std::chrono::nanoseconds(static_cast<std::int64_t>(frames) * 1'000'000'000 /
                                    (static_cast<std::int64_t>(speed) * kFramesPerSecond));
  }
  // The rate rises with the radius until it meets the cap; from there on the drive holds it.
  const double first = lba;
  const double end = first + frames;
  const double capRadius = kOuterRadius * speed / top;
  const double from = RadiusAt(first);
  const double to = RadiusAt(end);
  double seconds = 0;
  if (from < capRadius) seconds += AngularSeconds(top, from, std::min(to, capRadius));
  if (to > capRadius) seconds += (end - std::max(first, FrameAt(capRadius))) / (speed * kFramesPerSecond);
  return Seconds(seconds);
}

void ChargeCommand(DriveState& state) { Sleep(state, std::chrono::microseconds(state.profile.commandOverheadUs)); }

void SpinUp(DriveState& state) {
  if (state.spinning) return;
  state.spinning = true;
  Sleep(state, std::chrono::milliseconds(state.profile.spinUpMs));
}

void ChargeAccess(DriveState& state, std::int32_t lba) {
  SpinUp(state);
  Sleep(state, SeekTime(state.profile, state.Position(), lba));
}

void ChargeMediaRead(DriveState& state, std::int32_t lba, std::uint32_t frames) {
  ChargeAccess(state, lba);
  Sleep(state, TransferTime(state.profile, state.readSpeedKBps, lba, frames));
}

std::int32_t ReadAheadReach(const DriveState& state, Clock::TimePoint at) {
  const ReadCache& cache = state.cache;
  const auto elapsed = at - cache.ReadingFrom();
  // The frames read whole by then: the largest count whose reading time fits.
  std::int32_t low = 0;
  std::int32_t high = cache.Target() - cache.End();
  while (low < high) {
    const std::int32_t middle = low + (high - low + 1) / 2;
    if (TransferTime(state.profile, state.readSpeedKBps, cache.End(), static_cast<std::uint32_t>(middle)) <= elapsed) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return cache.End() + low;
}

void WaitForReadAhead(DriveState& state, std::int32_t end) {
  ReadCache& cache = state.cache;
  if (end > cache.End()) {
    const Clock::TimePoint done =
        cache.ReadingFrom() +
        TransferTime(state.profile, state.readSpeedKBps, cache.End(), static_cast<std::uint32_t>(end - cache.End()));
    const Clock::TimePoint now = state.clock->Now();
    if (done > now) state.clock->SleepFor(done - now);
    cache.Reached(end, done);
  }
  state.head = cache.End();
}

}  // namespace pelorin::emulator
