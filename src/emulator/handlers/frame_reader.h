// The read path shared by READ CD, READ(10) and the vendor reads: range and track-mode checks,
// the drive's read offset and cache, injected read errors, jitter and damage, field selection,
// C2 pointers, and simulated read time. It writes straight into the caller's buffer and
// allocates nothing.
#pragma once

#include <cstdint>

#include "emulator/handlers/read_cd_subchannel.h"
#include "emulator/mechanism/drive_state.h"
#include "emulator/scsi/command_block.h"

namespace pelorin::emulator {

// Which parts of a MODE1 frame go into the reply (CD-DA frames have only their 2352 bytes).
struct DataFields {
  bool sync = false;       // 12 bytes
  bool header = false;     // 4 bytes
  bool userData = false;   // 2048 bytes
  bool edcEcc = false;     // 288 bytes
};

struct ReadRequest {
  std::int32_t lba = 0;
  std::uint32_t frames = 0;
  bool audioAllowed = false;  // frames of a mode not allowed fail with 05/64/00
  bool dataAllowed = false;
  bool audioUserData = true;  // false: audio frames contribute no bytes
  DataFields dataFields;
  std::uint16_t errorFieldBytes = 0;  // C2 information after each frame: 0, 294 or 296 bytes
  bool leaveBufferUntouched = false;  // count the bytes but write none
  bool forceMediaRead = false;        // FUA: the cache may not answer
  SubChannel subChannel = SubChannel::None;  // after each frame's error field
};

Outcome ReadFrames(DriveState& state, const Command& command, const ReadRequest& request);

}  // namespace pelorin::emulator
