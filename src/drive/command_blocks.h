// Builders of the command blocks the drive sends, one per MMC command. Each returns a block
// zeroed in full and then filled field by field, multi-byte fields big-endian, so the drive
// and its tests share one layout. The audio reads are in read_commands.h.
#pragma once

#include <array>
#include <cstdint>

#include "transport/aspi_transport.h"

namespace pelorin {

struct CommandBlock {
  std::array<std::uint8_t, kCommandBlockBytes> bytes{};
  std::uint8_t length = 0;  // 6, 10 or 12: how much of bytes the transport sends
};

// The LoEj and Start bits of START STOP UNIT (byte 4).
enum class StartStopAction : std::uint8_t {
  Stop = 0x00,
  Eject = 0x02,
  LoadAndStart = 0x03,
};

CommandBlock TestUnitReadyCommand();
CommandBlock RezeroUnitCommand();
CommandBlock InquiryCommand(std::uint8_t allocationLength);
CommandBlock StartStopUnitCommand(StartStopAction action);
CommandBlock PreventAllowMediumRemovalCommand(bool prevent);
CommandBlock PauseResumeCommand(bool resume);
// The count is end - start, sent as it falls: an end before the start gives a negative count.
CommandBlock PlayAudio12Command(std::int32_t startFrame, std::int32_t endFrame);
// The same kB/s value in the read and the write field.
CommandBlock SetCdSpeedCommand(std::uint16_t kilobytesPerSecond);
// Sub-channel Q, current position, LBA addresses.
CommandBlock ReadSubChannelCommand(std::uint16_t allocationLength);
// Format 0 from the first track, LBA addresses.
CommandBlock ReadTocCommand(std::uint16_t allocationLength);
// Format 4 (ATIP), MSF addresses.
CommandBlock ReadAtipCommand(std::uint16_t allocationLength);
// Format 5: the CD-Text of the lead-in.
CommandBlock ReadCdTextCommand(std::uint16_t allocationLength);
CommandBlock ReadDiscInformationCommand(std::uint16_t allocationLength);
// Address type 1 names a track number; any other value is sent as 2, a session number.
CommandBlock ReadTrackInformationCommand(std::int32_t addressType, std::int16_t number,
                                         std::uint16_t allocationLength);
// MODE SELECT with the PF bit set, 10- or 6-byte form.
CommandBlock ModeSelectPageFormatCommand(bool tenByte, std::uint16_t parameterListLength);

// The speed that SET CD SPEED gets for a multiple of single speed (176.5 kB/s per step).
// 0 asks for the drive's highest speed (FFFFh); so does anything past what the field holds.
std::uint16_t SetCdSpeedValue(std::int16_t multiplier);

// The mode block descriptor that sets the logical block length.
inline constexpr std::uint8_t kBlockDescriptorBytes = 8;
std::array<std::uint8_t, kBlockDescriptorBytes> BlockLengthDescriptor(std::uint16_t blockLength);

// A MODE SELECT parameter list whose header announces the block descriptor that follows it,
// for drives that will not take the descriptor unannounced.
struct ParameterList {
  std::array<std::uint8_t, 16> bytes{};
  std::uint8_t length = 0;
};
ParameterList AnnouncedBlockLengthList(bool tenByte, std::uint16_t blockLength);

}  // namespace pelorin
