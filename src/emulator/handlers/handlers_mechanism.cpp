// The mechanism: readiness, tray, lock and spindle speed.
#include <algorithm>

#include "emulator/handlers/handlers.h"
#include "emulator/mechanism/timing_model.h"

namespace pelorin::emulator {
namespace {

constexpr std::uint16_t kSingleSpeedKBps = 176;
constexpr std::uint16_t kHighestSpeed = 0xFFFF;

// Brings a requested speed within what the drive can do. With a maximum of 8448, a request of 100
// is raised to 176, 4000 passes unchanged and 0xFFFF gives 8448. The inner min keeps the lower
// bound from exceeding a maximum below 176, and a maximum of 0 gives 0 whatever was requested.
std::uint16_t ChooseSpeed(std::uint16_t requested, std::uint16_t maximum) {
  if (maximum == 0) return 0;
  if (requested == kHighestSpeed || requested >= maximum) return maximum;
  return std::max(requested, std::min(kSingleSpeedKBps, maximum));
}

}  // namespace

Outcome TestUnitReady(DriveState&, const Command&) { return Outcome::Good(); }

Outcome RezeroUnit(DriveState& state, const Command&) {
  state.StopPlay();
  state.StopReadAhead();
  ChargeAccess(state, 0);
  state.head = 0;
  return Outcome::Good();
}

Outcome StartStopUnit(DriveState& state, const Command& command) {
  const std::uint8_t powerCondition = command.Byte(4) >> 4;
  const bool loadEject = command.Bit(4, 1);
  const bool start = command.Bit(4, 0);
  // This comes before the eject and start bits are acted on, so byte 4 = 0x32 succeeds without
  // opening the tray.
  if (powerCondition != 0) return Outcome::Good();  // power states are not modelled
  if (loadEject && !start) {
    // The lock is tested before the eject capability, so a locked drive reports prevented removal
    // even if it has no eject mechanism. Neither failure disturbs play or read-ahead.
    if (state.locked) return Outcome::Fail(sense::kMediumRemovalPrevented);
    if (!state.profile.Has(6, 3)) return Outcome::Fail(sense::kInvalidFieldInCdb);  // no eject mechanism
    state.StopPlay();
    state.StopReadAhead();
    state.trayOpen = true;
    state.spinning = false;
    return Outcome::Good();
  }
  if (loadEject) {
    state.trayOpen = false;
    // Closing an empty tray succeeds without spinning up, whereas a plain start without a disc
    // fails below.
    if (state.disc != nullptr) SpinUp(state);
    return Outcome::Good();
  }
  if (start) {
    if (state.trayOpen) return Outcome::Fail(sense::kNoMediumTrayOpen);
    if (state.disc == nullptr) return Outcome::Fail(sense::kNoMediumTrayClosed);
    SpinUp(state);
    return Outcome::Good();
  }
  state.StopPlay();
  state.StopReadAhead();
  state.spinning = false;
  return Outcome::Good();
}

Outcome PreventAllowMediumRemoval(DriveState& state, const Command& command) {
  if (!state.profile.Has(6, 0)) return Outcome::Fail(sense::kInvalidFieldInCdb);  // no lock
  // StartStopUnit consults this flag before ejecting, and the current values of mode page 2Ah
  // report it.
  state.locked = command.Bit(4, 0);
  return Outcome::Good();
}

Outcome SetCdSpeed(DriveState& state, const Command& command) {
  // Each speed is limited by its own maximum, so a drive whose write maximum is 0 keeps a write
  // speed of 0 while its read speed can still change.
  state.readSpeedKBps = ChooseSpeed(command.Be16(2), state.profile.maxReadSpeedKBps);
  state.writeSpeedKBps = ChooseSpeed(command.Be16(4), state.profile.maxWriteSpeedKBps);
  return Outcome::Good();
}

}  // namespace pelorin::emulator
