/*
 * Writes replies into the caller's buffer and encodes their numbers high byte first, whatever the
 * host's byte order.
 */
#include "emulator/scsi/command_block.h"

#include <algorithm>
#include <cstring>

#include "cd/frame_sizes.h"

namespace pelorin::emulator {

Outcome Reply(const Command& command, const std::uint8_t* reply, std::size_t replyLength,
              std::uint32_t allocationLength) {
  // A 20-byte reply with an allocation length of 12 and an 8-byte buffer sends 8 bytes, still as a
  // good outcome.
  const std::size_t length = std::min({replyLength, static_cast<std::size_t>(allocationLength),
                                       static_cast<std::size_t>(command.inLength)});
  // With no data-in buffer the length is zero, and memcpy must not be given a null pointer.
  if (length > 0) std::memcpy(command.in, reply, length);
  return Outcome::Good(static_cast<std::uint32_t>(length));
}

void PutBe16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}

void PutBe32(std::uint8_t* at, std::uint32_t value) {
  PutBe16(at, value >> 16);
  PutBe16(at + 2, value);
}

void PutAddress(std::uint8_t* at, std::int32_t lba, bool msf) {
  if (!msf) {
    PutBe32(at, static_cast<std::uint32_t>(lba));
    return;
  }
  // LBA 16 becomes frame 166, written 00 00 02 10h; anything before -150 becomes zero.
  const std::int32_t absolute = std::max(lba + 150, 0);
  at[0] = 0;
  at[1] = static_cast<std::uint8_t>(absolute / kFramesPerMinute);
  at[2] = static_cast<std::uint8_t>((absolute / kFramesPerSecond) % 60);
  at[3] = static_cast<std::uint8_t>(absolute % kFramesPerSecond);
}

}  // namespace pelorin::emulator
