// The nine commands that drives answer with raw CD-DA frames, kept as a table in the order
// they are tried, and the one builder that lays any of them out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "drive/cd_types.h"
#include "drive/command_blocks.h"

namespace pelorin {

inline constexpr std::uint32_t kCddaFrameBytes = 2352;

struct AudioReadCommand {
  ReadMethod method;
  const char* name;            // the method's name, which its detection log line carries
  std::uint8_t opcode;
  std::uint8_t length;         // command block length
  std::uint8_t byte1;          // READ CD: expected sector type; 0 elsewhere
  std::uint8_t byte9;          // READ CD: the fields of each frame to return; 0 elsewhere
  std::uint8_t countOffset;    // first of the two big-endian transfer-length bytes
};

// Detection order: the first row is tried first.
extern const std::array<AudioReadCommand, 9> kAudioReadCommands;

// Null for any value that names no read command, cddaReadNone included.
const AudioReadCommand* FindAudioReadCommand(std::int32_t method);

// The low 16 bits of frameCount go into the transfer length.
CommandBlock AudioReadCommandBlock(const AudioReadCommand& command, std::int32_t firstFrame,
                                   std::uint32_t frameCount);

// "cddaReadMMC1 Success." and so on for every row.
std::string DetectionSuccessLine(const AudioReadCommand& command);

}  // namespace pelorin
