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

// How the spindle turns while reading: at a constant linear velocity the data rate is the same
// everywhere; at a constant angular velocity it grows with the radius.
enum class Spindle : std::uint8_t { ConstantLinear, ConstantAngular };

// How truthfully a drive that claims C2 pointers reports them.
enum class C2Quality : std::uint8_t {
  Accurate,  // exactly the bytes it got wrong
  None,      // never a flag, however bad the read
  Wrong,     // misses some bad bytes and flags some good ones
};

// Ten frames: further than any drive's offset.
inline constexpr std::int32_t kMaxReadOffsetSamples = 5880;
// A minute of audio: more than any drive's buffer holds.
inline constexpr std::uint16_t kMaxCacheFrames = 4500;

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
  // The mechanism's time on the drive's clock (mechanism/timing_model.h); each part costs nothing at 0.
  // The read speed in multiples of 75 frames a second, at the outer edge with a constant
  // angular velocity; 0 reads at once.
  std::uint16_t simulatedReadSpeed = 0;
  Spindle spindle = Spindle::ConstantLinear;
  std::uint16_t spinUpMs = 0;           // from rest to reading speed
  std::uint16_t seekSettleMs = 0;       // every seek, however short
  std::uint16_t fullStrokeSeekMs = 0;   // a seek from the inner edge to the outer one
  std::uint16_t commandOverheadUs = 0;  // every command, whatever it does
  // Audio reads deliver the stream this many 4-byte samples later than asked (earlier when
  // negative), as every drive model lands at its own distance from the true start.
  std::int32_t readOffsetSamples = 0;
  // The offset may take a read into the lead-in or the lead-out, which reads as silence;
  // without it such a read fails with 05/21/00.
  bool overreads = false;
  // Audio frames the drive keeps from its last media read and reads ahead into; 0: no cache.
  std::uint16_t cacheFrames = 0;
  C2Quality c2Quality = C2Quality::Accurate;
  // READ CD returns the sub-channel it selects after the frames it reads, audio included; without
  // it a READ CD that asks for main-channel data and a sub-channel at once answers 05/24/00, as
  // drives that give the sub-channel only on its own do.
  bool subChannelWithAudio = true;

  bool Reads(ReadCommand command) const { return readCommands.test(ReadCommandBit(command)); }
  bool ReadsAnyReadCd() const;
  bool Has(int byte, int bit) const;  // a capabilities page bit, byte 2 to 7
};

}  // namespace pelorin::emulator
