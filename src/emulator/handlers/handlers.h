// The command handlers of the virtual drive, one per operation code, and the table that finds
// them. The dispatcher has already checked the block length and, where the table says so, that
// a disc is ready; handlers check their own fields.
#pragma once

#include <cstdint>

#include "emulator/mechanism/drive_state.h"
#include "emulator/scsi/command_block.h"

namespace pelorin::emulator {

using Handler = Outcome (*)(DriveState& state, const Command& command);

struct CommandEntry {
  std::uint8_t opcode = 0;
  std::uint8_t minLength = 0;
  bool needsMedium = false;
  Handler handler = nullptr;
  // False when the profile's drive lacks the command altogether: it then answers 05/20/00
  // whether or not a disc is in. Null: every drive has it.
  bool (*implemented)(const DriveProfile& profile) = nullptr;
};

// Null for an operation code the drive does not implement.
const CommandEntry* FindCommand(std::uint8_t opcode);

// handlers_identity.cpp
Outcome Inquiry(DriveState& state, const Command& command);
// handlers_mode.cpp
Outcome ModeSense6(DriveState& state, const Command& command);
Outcome ModeSense10(DriveState& state, const Command& command);
Outcome ModeSelect6(DriveState& state, const Command& command);
Outcome ModeSelect10(DriveState& state, const Command& command);
// handlers_mechanism.cpp
Outcome TestUnitReady(DriveState& state, const Command& command);
Outcome RezeroUnit(DriveState& state, const Command& command);
Outcome StartStopUnit(DriveState& state, const Command& command);
Outcome PreventAllowMediumRemoval(DriveState& state, const Command& command);
Outcome SetCdSpeed(DriveState& state, const Command& command);
// handlers_disc_info.cpp
Outcome ReadToc(DriveState& state, const Command& command);
Outcome ReadDiscInformation(DriveState& state, const Command& command);
Outcome ReadTrackInformation(DriveState& state, const Command& command);
// handlers_audio_play.cpp
Outcome PlayAudio12(DriveState& state, const Command& command);
Outcome PauseResume(DriveState& state, const Command& command);
Outcome ReadSubChannel(DriveState& state, const Command& command);
// handlers_read.cpp
Outcome ReadCd(DriveState& state, const Command& command);
Outcome Read10(DriveState& state, const Command& command);
Outcome VendorReadD4(DriveState& state, const Command& command);
Outcome VendorReadD5(DriveState& state, const Command& command);
Outcome VendorReadD8(DriveState& state, const Command& command);

}  // namespace pelorin::emulator
