// One command as the handlers see it: the block, the buffer in its direction, and the outcome.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emulator/scsi/sense.h"

namespace pelorin::emulator {

struct Command {
  const std::uint8_t* cdb = nullptr;
  std::uint8_t length = 0;
  std::uint8_t* in = nullptr;  // device to host; null for data-out commands
  std::uint32_t inLength = 0;
  const std::uint8_t* out = nullptr;  // host to device; null for data-in commands
  std::uint32_t outLength = 0;

  std::uint8_t Opcode() const { return cdb[0]; }
  // Bytes past the block's length read as zero, so a handler never reads outside it.
  std::uint8_t Byte(int index) const { return index < length ? cdb[index] : std::uint8_t{0}; }
  bool Bit(int index, int bit) const { return (Byte(index) >> bit & 1) != 0; }
  std::uint16_t Be16(int index) const { return static_cast<std::uint16_t>(Byte(index) << 8 | Byte(index + 1)); }
  std::uint32_t Be24(int index) const { return static_cast<std::uint32_t>(Byte(index)) << 16 | Be16(index + 1); }
  std::uint32_t Be32(int index) const { return static_cast<std::uint32_t>(Byte(index)) << 24 | Be24(index + 1); }
};

struct Outcome {
  bool good = true;
  SenseTriple sense;
  std::uint32_t transferred = 0;
  bool servedFromCache = false;  // a read answered from the drive's cache, not from the disc

  static Outcome Good(std::uint32_t transferred = 0) { return {true, {}, transferred}; }
  static Outcome Fail(SenseTriple triple, std::uint32_t transferred = 0) { return {false, triple, transferred}; }
};

// Answers with a reply built whole, cut to the allocation length and to the caller's buffer.
Outcome Reply(const Command& command, const std::uint8_t* reply, std::size_t replyLength,
              std::uint32_t allocationLength);

void PutBe16(std::uint8_t* at, std::uint32_t value);
void PutBe32(std::uint8_t* at, std::uint32_t value);
// An address field: the LBA, or 00 M S F of the LBA plus the 150 frames before the program area.
void PutAddress(std::uint8_t* at, std::int32_t lba, bool msf);

}  // namespace pelorin::emulator
