#include "drive/read_commands.h"

#include <algorithm>

#include "drive/byte_order.h"

namespace pelorin {

// Rows in detection order. READ CD leaves byte 6 (the top of its 24-bit length) and byte 10
// (sub-channel selection) zero; the vendor reads set nothing besides address and count.
const std::array<AudioReadCommand, 9> kAudioReadCommands = {{
    // method        name            opcode length byte1 byte9 count
    {cddaReadMMC1, "cddaReadMMC1", 0xBE, 12, 0x00, 0x10, 7},  // READ CD: user data
    {cddaReadMMC2, "cddaReadMMC2", 0xBE, 12, 0x00, 0xF0, 7},  // READ CD: sync, all headers, user data
    {cddaReadMMC3, "cddaReadMMC3", 0xBE, 12, 0x00, 0xF8, 7},  // READ CD: the above plus EDC/ECC
    {cddaReadMMC4, "cddaReadMMC4", 0xBE, 12, 0x04, 0xF8, 7},  // READ CD: sector type CD-DA expected
    {cddaRead10, "cddaRead10", 0x28, 10, 0x00, 0x00, 7},      // READ(10) at a 2352-byte block length
    {cddaReadPlex, "cddaReadPlex", 0xD8, 12, 0x00, 0x00, 8},  // vendor READ CD-DA, 12 bytes
    {cddaReadNEC, "cddaReadNEC", 0xD4, 10, 0x00, 0x00, 7},    // vendor READ CD-DA, 10 bytes
    {cddaReadD4, "cddaReadD4", 0xD4, 12, 0x00, 0x00, 8},      // vendor READ CD-DA, 12 bytes
    {cddaReadD5, "cddaReadD5", 0xD5, 10, 0x00, 0x00, 7},      // vendor READ CD-DA, 10 bytes
}};

const AudioReadCommand kReadCdWithC2 = {cddaReadMMC4, "cddaReadMMC4 with C2", 0xBE, 12, 0x04, 0x12, 7};
const AudioReadCommand kReadCdFormattedQ = {cddaReadMMC4, "cddaReadMMC4 formatted Q", 0xBE, 12, 0x04, 0x00, 7, 0x02};

const AudioReadCommand* FindAudioReadCommand(std::int32_t method) {
  const auto row = std::find_if(kAudioReadCommands.begin(), kAudioReadCommands.end(),
                                [method](const AudioReadCommand& command) { return command.method == method; });
  return row == kAudioReadCommands.end() ? nullptr : &*row;
}

CommandBlock AudioReadCommandBlock(const AudioReadCommand& command, std::int32_t firstFrame,
                                   std::uint32_t frameCount) {
  CommandBlock cdb{};
  cdb.length = command.length;
  const auto lba = static_cast<std::uint32_t>(firstFrame);
  cdb.bytes[0] = command.opcode;  // OPERATION CODE
  cdb.bytes[1] = command.byte1;   // READ CD: EXPECTED SECTOR TYPE
  cdb.bytes[2] = GetByte(lba, 3);  // LOGICAL BLOCK ADDRESS (MSB)
  cdb.bytes[3] = GetByte(lba, 2);  // LOGICAL BLOCK ADDRESS
  cdb.bytes[4] = GetByte(lba, 1);  // LOGICAL BLOCK ADDRESS
  cdb.bytes[5] = GetByte(lba, 0);  // LOGICAL BLOCK ADDRESS (LSB)
  cdb.bytes[9] = command.byte9;   // READ CD: SYNC, HEADER CODES, USER DATA, EDC/ECC
  cdb.bytes[10] = command.byte10;  // READ CD: SUB-CHANNEL DATA SELECTION
  // Last, because the 12-byte vendor reads keep their count in bytes 8-9 (their byte 9 flag is 0).
  cdb.bytes[command.countOffset] = GetByte(frameCount, 1);      // TRANSFER LENGTH (MSB of the low 16 bits)
  cdb.bytes[command.countOffset + 1] = GetByte(frameCount, 0);  // TRANSFER LENGTH (LSB)
  return cdb;
}

std::string DetectionSuccessLine(const AudioReadCommand& command) {
  return std::string(command.name) + " Success.";
}

}  // namespace pelorin
