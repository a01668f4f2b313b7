// The nine commands that drives answer with raw CD-DA frames, kept as a table in the order
// they are tried, and the one builder that lays any of them out.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cd/frame_sizes.h"
#include "drive/cd_types.h"
#include "drive/command_blocks.h"

namespace pelorin {

struct AudioReadCommand {
  ReadMethod method;
  const char* name;            // the method's name, which its detection log line carries
  std::uint8_t opcode;
  std::uint8_t length;         // command block length
  std::uint8_t byte1;          // READ CD: expected sector type; 0 elsewhere
  std::uint8_t byte9;          // READ CD: the fields of each frame to return; 0 elsewhere
  std::uint8_t countOffset;    // first of the two big-endian transfer-length bytes
  std::uint8_t byte10{0};      // READ CD: the sub-channel data to return with each frame
};

// Detection order: the first row is tried first.
extern const std::array<AudioReadCommand, 9> kAudioReadCommands;

// READ CD of CD-DA user data followed by each frame's 294 bytes of C2 error pointers (byte 9
// bits 2-1 = 01b), one bit per byte of the frame, the frame's first byte in bit 7 of the first.
inline constexpr std::uint32_t kC2PointerBytes = 294;
extern const AudioReadCommand kReadCdWithC2;

// READ CD of nothing but each frame's formatted Q sub-channel (byte 9 = 0, byte 10 bits 2-0 =
// 010b): 16 bytes a frame, the 12 of the Q frame with its CRC and four of zero. How a host finds
// where indexes change without reading the audio.
inline constexpr std::uint32_t kFormattedQBytes = 16;
extern const AudioReadCommand kReadCdFormattedQ;

// READ CD's operation code, and its byte 10 selections of the sub-channel that follows each
// frame: raw P-W is 96 bytes, one a symbol, the Q bit in bit 6 of each.
inline constexpr std::uint8_t kReadCdOpcode = 0xBE;
inline constexpr std::uint8_t kSubChannelRawPw = 0x01;
inline constexpr std::uint8_t kSubChannelFormattedQ = 0x02;
inline constexpr std::uint32_t kRawPwBytes = 96;

// Null for any value that names no read command, cddaReadNone included.
const AudioReadCommand* FindAudioReadCommand(std::int32_t method);

// The low 16 bits of frameCount go into the transfer length.
CommandBlock AudioReadCommandBlock(const AudioReadCommand& command, std::int32_t firstFrame,
                                   std::uint32_t frameCount);

// "cddaReadMMC1 Success." and so on for every row.
std::string DetectionSuccessLine(const AudioReadCommand& command);

}  // namespace pelorin
