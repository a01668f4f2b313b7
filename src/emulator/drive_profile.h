// What kind of drive the virtual drive pretends to be: its identity, its capabilities page,
// and which of the audio read commands it answers. Quirks are data here, not code.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace pelorin::emulator {

// The audio read commands that drives differ on, in the order a host tries them.
enum class ReadCommand : std::uint8_t {
  ReadCdUserData,     // READ CD, byte 9 = 10h
  ReadCdHeaders,      // READ CD, byte 9 = F0h
  ReadCdAllFields,    // READ CD, byte 9 = F8h
  ReadCdCddaType,     // READ CD, expected sector type CD-DA, byte 9 = F8h
  Read10,             // READ(10) once the block length is 2352
  VendorD8,           // D8h, 12 bytes
  VendorD4Ten,        // D4h, 10 bytes
  VendorD4Twelve,     // D4h, 12 bytes
  VendorD5,           // D5h, 10 bytes
};
inline constexpr std::size_t kReadCommandCount = 9;
using ReadCommandSet = std::bitset<kReadCommandCount>;

ReadCommandSet ReadCommands(std::initializer_list<ReadCommand> commands);
inline constexpr std::size_t ReadCommandBit(ReadCommand command) { return static_cast<std::size_t>(command); }

// Loading mechanism, capabilities page byte 6 bits 7-5.
enum class Mechanism : std::uint8_t { Caddy = 0, Tray = 1, Popup = 2, TopChanger = 4, Magazine = 5 };

struct DriveProfile {
  std::string vendor = "PELORIN";   // INQUIRY fields, blank-padded to 8, 16 and 4 characters
  std::string product = "VIRTUAL CD-ROM";
  std::string revision = "1.0";

  // Capabilities page 2Ah bytes 2 to 7. Byte 6 bits 7-5 come from `mechanism` and bit 1 (lock
  // state) from the tray lock, whatever is written here.
  std::array<std::uint8_t, 6> capabilities = {
      0x03,  // reads CD-R and CD-RW
      0x00,  // writes nothing
      0x71,  // plays audio; mode 2 form 1 and 2; multi-session
      0x03,  // CD-DA commands supported, CD-DA stream accurate
      0x09,  // lock supported, eject supported
      0x00,
  };
  Mechanism mechanism = Mechanism::Tray;
  std::uint16_t maxReadSpeedKBps = 7056;  // 40x
  std::uint16_t maxWriteSpeedKBps = 0;
  std::uint16_t bufferSizeKB = 2048;
  std::uint16_t volumeLevels = 256;

  ReadCommandSet readCommands = ReadCommands({ReadCommand::ReadCdUserData, ReadCommand::ReadCdHeaders,
                                              ReadCommand::ReadCdAllFields, ReadCommand::ReadCdCddaType,
                                              ReadCommand::Read10});
  bool tenByteModeCommands = true;  // MODE SENSE(10) and MODE SELECT(10); else 05/20/00
  bool sixByteModeCommands = true;  // MODE SENSE(6) and MODE SELECT(6); else 05/20/00
  // READ CD reports GOOD and the full length but writes nothing into the buffer.
  bool readCdLeavesBufferUntouched = false;
  // Takes a MODE SELECT whose header announces no block descriptor but whose eight bytes of
  // data are one (density 0 first), as many drives do; a strict drive answers 05/26/00.
  bool acceptsUnannouncedBlockDescriptor = true;
  // Reads take frames / (speed x 75) seconds of the drive's clock; 0 reads at once.
  std::uint16_t simulatedReadSpeed = 0;

  bool Reads(ReadCommand command) const { return readCommands.test(ReadCommandBit(command)); }
  bool ReadsAnyReadCd() const;
  bool Has(int byte, int bit) const;  // a capabilities page bit, byte 2 to 7
};

}  // namespace pelorin::emulator
