// The time the mechanism takes, on the drive's clock: a spin-up from rest, seeks that grow with
// the radial distance, the spindle's data rate at each radius capped by SET CD SPEED, and a
// fixed cost per command. Each part costs nothing while its profile value is 0, so a profile
// that sets none leaves the clock to the test that holds it.
//
// The Charge functions let the clock run under the drive's lock and never move the head: the
// handler that reads or plays does that. A read the drive answers from its own cache charges
// nothing; only frames fetched from the disc go through ChargeMediaRead.
#pragma once

#include <chrono>
#include <cstdint>

#include "emulator/mechanism/drive_state.h"

namespace pelorin::emulator {

// The radius of the spiral at a frame of the program area, in metres.
double FrameRadius(std::int32_t lba);

// From one frame to another; nothing when the head is already there.
std::chrono::nanoseconds SeekTime(const DriveProfile& profile, std::int32_t from, std::int32_t to);
// For frames to pass under the head at the spindle's rate, no faster than the speed SET CD
// SPEED chose (readSpeedKBps).
std::chrono::nanoseconds TransferTime(const DriveProfile& profile, std::uint16_t readSpeedKBps, std::int32_t lba,
                                      std::uint32_t frames);

// Every command the drive receives.
void ChargeCommand(DriveState& state);
// A disc at rest brought to reading speed; nothing if it already turns.
void SpinUp(DriveState& state);
// The spin-up and the seek from where the optics are now to lba.
void ChargeAccess(DriveState& state, std::int32_t lba);
// ChargeAccess to lba, then frames read from the disc there.
void ChargeMediaRead(DriveState& state, std::int32_t lba, std::uint32_t frames);

// Where the cache's read-ahead has got to at `at`: the frames it has read whole since it began.
std::int32_t ReadAheadReach(const DriveState& state, Clock::TimePoint at);
// A read of frames the read-ahead is on its way to waits until it has read up to `end`, and no
// longer; the read-ahead goes on from there.
void WaitForReadAhead(DriveState& state, std::int32_t end);

}  // namespace pelorin::emulator
