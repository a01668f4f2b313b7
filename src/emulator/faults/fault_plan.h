// The faults a virtual drive injects: what real drives do to a rip. Counters ("the first N")
// run from the moment the drive is built.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "emulator/scsi/sense.h"

namespace pelorin::emulator {

inline constexpr std::uint32_t kAlways = std::numeric_limits<std::uint32_t>::max();

// Reads whose first frame lies in [firstFrame, endFrame) return the stream shifted: a read of
// frames [s, s+n) delivers the bytes that start at s * 2352 + shiftBytes. Positive shifts give
// data from later in the stream (the drive landed late), negative from earlier.
struct JitterFault {
  std::int32_t firstFrame = 0;
  std::int32_t endFrame = 0;
  std::int32_t shiftBytes = 0;
  std::uint32_t reads = kAlways;  // how many such reads are shifted
};

// A read that includes a frame of [firstFrame, endFrame) fails with the sense, for the first
// `failingAttempts` reads that reach it; frames before the bad one are still transferred.
struct ReadErrorFault {
  std::int32_t firstFrame = 0;
  std::int32_t endFrame = 0;
  std::uint32_t failingAttempts = kAlways;
  SenseTriple sense = sense::kUnrecoveredReadError;
};

// Audio frames [firstFrame, endFrame) that read with `samplesPerFrame` of their 588 stereo
// samples wrong. Unstable damage picks other samples and other values on every media read, as a
// scratch does; stable damage is wrong the same way every time, as a bad pressing is.
struct DamageFault {
  std::int32_t firstFrame = 0;
  std::int32_t endFrame = 0;
  std::uint32_t seed = 1;
  std::uint16_t samplesPerFrame = 16;
};

// Q sub-channel frames of [firstFrame, endFrame), the first and every `every`-th after it, whose
// CRC does not match their data: damage to the disc, so every read of them shows it.
struct BadQCrcFault {
  std::int32_t firstFrame = 0;
  std::int32_t endFrame = 0;
  std::uint32_t every = 1;
};

// A command (by operation code) that fails with the sense the first `times` times it arrives.
struct CommandFault {
  std::uint8_t opcode = 0;
  SenseTriple sense;
  std::uint32_t times = kAlways;
};

// A command that succeeds but moves at most maxBytes, the first `times` times it arrives.
struct ShortTransferFault {
  std::uint8_t opcode = 0;
  std::uint32_t maxBytes = 0;
  std::uint32_t times = kAlways;
};

enum class TrayState : std::uint8_t {
  Loaded,  // closed with the disc in it
  Empty,   // closed without a disc
  Open,    // open with the disc on it; a load command closes it
};

struct FaultPlan {
  TrayState tray = TrayState::Loaded;
  // The first N commands that need the medium answer 02/04/01 (becoming ready).
  std::uint32_t notReadyCommands = 0;
  std::vector<JitterFault> jitter;
  std::vector<ReadErrorFault> readErrors;
  std::vector<DamageFault> unstable;
  std::vector<DamageFault> corrupt;
  std::vector<CommandFault> failingCommands;
  std::vector<ShortTransferFault> shortTransfers;
  std::vector<BadQCrcFault> badQCrc;
};

}  // namespace pelorin::emulator
