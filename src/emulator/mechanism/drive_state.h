// Everything a virtual drive remembers between commands; the handlers work on it under the
// drive's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "emulator/disc/disc_image.h"
#include "emulator/faults/fault_injector.h"
#include "emulator/mechanism/clock.h"
#include "emulator/mechanism/read_cache.h"
#include "emulator/profile/drive_profile.h"

namespace pelorin::emulator {

enum class PlayStatus : std::uint8_t { Idle, Playing, Paused, Completed };

struct DriveState {
  DriveState(std::shared_ptr<const DiscImage> discImage, DriveProfile driveProfile, FaultPlan plan,
             std::shared_ptr<Clock> driveClock);

  std::shared_ptr<const DiscImage> disc;  // null: no disc in the drive
  DriveProfile profile;
  FaultInjector faults;
  std::shared_ptr<Clock> clock;

  bool trayOpen = false;
  bool locked = false;
  std::uint32_t blockLength = 2048;
  std::uint16_t readSpeedKBps = 0;
  std::uint16_t writeSpeedKBps = 0;
  std::int32_t head = 0;  // where the optics are when nothing plays
  ReadCache cache;
  bool spinning = false;  // the disc turns at reading speed: an access waits for no spin-up

  PlayStatus play = PlayStatus::Idle;
  std::int32_t playFrom = 0;  // the position at playSince (playing) or the held one (paused)
  std::int32_t playEnd = 0;
  Clock::TimePoint playSince{};

  Clock::TimePoint commandArrival{};  // when the command being handled reached the drive

  // A read's audio taken from the image ahead of the frames it goes out with; kept from one
  // read to the next, so that no read pays for the memory again.
  std::vector<std::uint8_t> stagedAudio;

  // Lets time pass for a playing disc: a play that reached its end has completed.
  void UpdatePlay();
  // The frame under the optics now.
  std::int32_t Position();
  void StopPlay();
  // Ends the cache's read-ahead where it had got to when the current command arrived, with the
  // optics there: the command needs them for something else.
  void StopReadAhead();
};

}  // namespace pelorin::emulator
