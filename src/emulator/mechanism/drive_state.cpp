/*
 * Works out where the optics are on demand instead of tracking them. While a disc plays, the
 * position follows from the start frame and the clock; otherwise it is the stored head, updated
 * when a play or a read-ahead ends.
 */
#include "emulator/mechanism/drive_state.h"

#include <algorithm>

#include "cd/frame_sizes.h"
#include "emulator/mechanism/timing_model.h"

namespace pelorin::emulator {
namespace {

std::int32_t PlayedFrames(Clock::TimePoint since, Clock::TimePoint now) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - since).count();
  // Partial frames are dropped: at 75 frames a second, 20 ms gives 1. The cap keeps a very long
  // wait within the 32-bit result.
  return static_cast<std::int32_t>(std::min<std::int64_t>(elapsed / (1'000'000'000 / kFramesPerSecond), INT32_MAX));
}

}  // namespace

DriveState::DriveState(std::shared_ptr<const DiscImage> discImage, DriveProfile driveProfile, FaultPlan plan,
                       std::shared_ptr<Clock> driveClock)
    : disc(std::move(discImage)),
      profile(std::move(driveProfile)),
      faults(std::move(plan)),
      clock(driveClock ? std::move(driveClock) : std::make_shared<SteadyClock>()),
      trayOpen(faults.Plan().tray == TrayState::Open),
      readSpeedKBps(profile.maxReadSpeedKBps),
      writeSpeedKBps(profile.maxWriteSpeedKBps) {
  if (faults.Plan().tray == TrayState::Empty) disc.reset();
}

void DriveState::UpdatePlay() {
  if (play != PlayStatus::Playing) return;
  const std::int64_t position = static_cast<std::int64_t>(playFrom) + PlayedFrames(playSince, clock->Now());
  if (position >= playEnd) {
    play = PlayStatus::Completed;
    head = playEnd;
  }
}

std::int32_t DriveState::Position() {
  // The read-ahead must end first, because that moves the head returned below; asking for the
  // position is therefore not free of side effects.
  StopReadAhead();
  UpdatePlay();
  switch (play) {
    case PlayStatus::Playing:
      return playFrom + PlayedFrames(playSince, clock->Now());
    case PlayStatus::Paused:
      return playFrom;
    default:
      return head;
  }
}

void DriveState::StopPlay() {
  // The position is taken before the status turns Idle, since Position would then return the old
  // head.
  if (play == PlayStatus::Playing || play == PlayStatus::Paused) head = Position();
  play = PlayStatus::Idle;
}

void DriveState::StopReadAhead() {
  if (!cache.ReadingAhead()) return;
  // Measured to the command's arrival, so time charged while handling it adds no frames.
  cache.StopAt(ReadAheadReach(*this, commandArrival));
  head = cache.End();
}

}  // namespace pelorin::emulator
