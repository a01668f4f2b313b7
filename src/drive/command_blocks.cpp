#include "drive/command_blocks.h"

#include <algorithm>

#include "drive/byte_order.h"

namespace pelorin {

namespace {

// Every builder starts from a block that is zero in all 16 bytes, not only in those it sends.
CommandBlock Zeroed(std::uint8_t length) {
  CommandBlock cdb{};
  cdb.length = length;
  return cdb;
}

void Put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = GetByte(value, 1);
  at[1] = GetByte(value, 0);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
  at[0] = GetByte(value, 3);
  at[1] = GetByte(value, 2);
  at[2] = GetByte(value, 1);
  at[3] = GetByte(value, 0);
}

constexpr std::int32_t kMaxSpeedField = 0xFFFF;

}  // namespace

CommandBlock TestUnitReadyCommand() {
  CommandBlock cdb = Zeroed(6);
  cdb.bytes[0] = 0x00;  // TEST UNIT READY
  return cdb;
}

CommandBlock RezeroUnitCommand() {
  CommandBlock cdb = Zeroed(6);
  cdb.bytes[0] = 0x01;  // REZERO UNIT
  return cdb;
}

CommandBlock InquiryCommand(std::uint8_t allocationLength) {
  CommandBlock cdb = Zeroed(6);
  cdb.bytes[0] = 0x12;              // INQUIRY
  cdb.bytes[1] = 0x00;              // EVPD 0: the standard data
  cdb.bytes[2] = 0x00;              // PAGE CODE
  cdb.bytes[4] = allocationLength;  // ALLOCATION LENGTH
  return cdb;
}

CommandBlock StartStopUnitCommand(StartStopAction action) {
  CommandBlock cdb = Zeroed(6);
  cdb.bytes[0] = 0x1B;                                 // START STOP UNIT
  cdb.bytes[1] = 0x01;                                 // IMMED: return before the mechanism settles
  cdb.bytes[4] = static_cast<std::uint8_t>(action);    // LOEJ and START
  return cdb;
}

CommandBlock PreventAllowMediumRemovalCommand(bool prevent) {
  CommandBlock cdb = Zeroed(6);
  cdb.bytes[0] = 0x1E;                    // PREVENT ALLOW MEDIUM REMOVAL
  cdb.bytes[4] = prevent ? 0x01 : 0x00;   // PREVENT
  return cdb;
}

CommandBlock PauseResumeCommand(bool resume) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x4B;                  // PAUSE/RESUME
  cdb.bytes[8] = resume ? 0x01 : 0x00;  // RESUME
  return cdb;
}

CommandBlock PlayAudio12Command(std::int32_t startFrame, std::int32_t endFrame) {
  CommandBlock cdb = Zeroed(12);
  cdb.bytes[0] = 0xA5;  // PLAY AUDIO(12)
  Put32(&cdb.bytes[2], static_cast<std::uint32_t>(startFrame));  // bytes 2-5: STARTING LOGICAL BLOCK ADDRESS
  // Wrapping subtraction: the count is whatever end - start is, taken modulo 2^32.
  const std::uint32_t count = static_cast<std::uint32_t>(endFrame) - static_cast<std::uint32_t>(startFrame);
  Put32(&cdb.bytes[6], count);  // bytes 6-9: PLAY LENGTH
  return cdb;
}

CommandBlock SetCdSpeedCommand(std::uint16_t kilobytesPerSecond) {
  CommandBlock cdb = Zeroed(12);
  cdb.bytes[0] = 0xBB;                       // SET CD SPEED
  cdb.bytes[1] = 0x00;                       // ROTATIONAL CONTROL: constant linear velocity
  Put16(&cdb.bytes[2], kilobytesPerSecond);  // bytes 2-3: LOGICAL UNIT READ SPEED
  Put16(&cdb.bytes[4], kilobytesPerSecond);  // bytes 4-5: LOGICAL UNIT WRITE SPEED
  return cdb;
}

CommandBlock ReadSubChannelCommand(std::uint16_t allocationLength) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x42;                     // READ SUB-CHANNEL
  cdb.bytes[1] = 0x00;                     // MSF 0: LBA addresses
  cdb.bytes[2] = 0x40;                     // SUBQ: return Q sub-channel data
  cdb.bytes[3] = 0x01;                     // SUB-CHANNEL DATA FORMAT: current position
  Put16(&cdb.bytes[7], allocationLength);  // bytes 7-8: ALLOCATION LENGTH
  return cdb;
}

CommandBlock ReadTocCommand(std::uint16_t allocationLength) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x43;                     // READ TOC/PMA/ATIP
  cdb.bytes[1] = 0x00;                     // MSF 0: LBA addresses
  cdb.bytes[2] = 0x00;                     // FORMAT 0: table of contents
  cdb.bytes[6] = 0x00;                     // STARTING TRACK: from the first
  Put16(&cdb.bytes[7], allocationLength);  // bytes 7-8: ALLOCATION LENGTH
  return cdb;
}

CommandBlock ReadAtipCommand(std::uint16_t allocationLength) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x43;                     // READ TOC/PMA/ATIP
  cdb.bytes[1] = 0x02;                     // MSF 1: addresses as minutes, seconds, frames
  cdb.bytes[2] = 0x04;                     // FORMAT 4: ATIP
  Put16(&cdb.bytes[7], allocationLength);  // bytes 7-8: ALLOCATION LENGTH
  return cdb;
}

CommandBlock ReadCdTextCommand(std::uint16_t allocationLength) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x43;                     // READ TOC/PMA/ATIP
  cdb.bytes[1] = 0x00;                     // MSF 0: CD-Text carries no addresses
  cdb.bytes[2] = 0x05;                     // FORMAT 5: CD-Text
  Put16(&cdb.bytes[7], allocationLength);  // bytes 7-8: ALLOCATION LENGTH
  return cdb;
}

CommandBlock ReadDiscInformationCommand(std::uint16_t allocationLength) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x51;                     // READ DISC INFORMATION
  Put16(&cdb.bytes[7], allocationLength);  // bytes 7-8: ALLOCATION LENGTH
  return cdb;
}

CommandBlock ReadTrackInformationCommand(std::int32_t addressType, std::int16_t number,
                                         std::uint16_t allocationLength) {
  CommandBlock cdb = Zeroed(10);
  cdb.bytes[0] = 0x52;                                             // READ TRACK INFORMATION
  cdb.bytes[1] = addressType == 1 ? 0x01 : 0x02;                   // ADDRESS/NUMBER TYPE: track or session
  Put32(&cdb.bytes[2], static_cast<std::uint32_t>(std::int32_t{number}));  // bytes 2-5: LBA/TRACK/SESSION NUMBER
  Put16(&cdb.bytes[7], allocationLength);                          // bytes 7-8: ALLOCATION LENGTH
  return cdb;
}

CommandBlock ModeSelectPageFormatCommand(bool tenByte, std::uint16_t parameterListLength) {
  if (tenByte) {
    CommandBlock cdb = Zeroed(10);
    cdb.bytes[0] = 0x55;                        // MODE SELECT(10)
    cdb.bytes[1] = 0x10;                        // PF: the list follows the page format
    Put16(&cdb.bytes[7], parameterListLength);  // bytes 7-8: PARAMETER LIST LENGTH
    return cdb;
  }
  CommandBlock cdb = Zeroed(6);
  cdb.bytes[0] = 0x15;                                                // MODE SELECT(6)
  cdb.bytes[1] = 0x10;                                                // PF
  cdb.bytes[4] = static_cast<std::uint8_t>(parameterListLength);     // PARAMETER LIST LENGTH
  return cdb;
}

std::uint16_t SetCdSpeedValue(std::int16_t multiplier) {
  // 176.5 kB/s per step, truncated toward zero; exact in integers since the product is whole.
  const std::int32_t speed = std::int32_t{multiplier} * 1765 / 10;
  // A field of 16 bits would wrap a fast request round to a slow one, so whatever it cannot
  // hold (and a negative request) asks for the highest speed, as 0 does.
  if (speed <= 0 || speed > kMaxSpeedField) {
    return static_cast<std::uint16_t>(kMaxSpeedField);
  }
  return static_cast<std::uint16_t>(speed);
}

std::array<std::uint8_t, kBlockDescriptorBytes> BlockLengthDescriptor(std::uint16_t blockLength) {
  std::array<std::uint8_t, kBlockDescriptorBytes> descriptor{};
  descriptor[0] = 0x00;                     // DENSITY CODE: the default
  descriptor[1] = 0x00;                     // NUMBER OF BLOCKS (MSB): 0, the whole medium
  descriptor[2] = 0x00;                     // NUMBER OF BLOCKS
  descriptor[3] = 0x00;                     // NUMBER OF BLOCKS (LSB)
  descriptor[4] = 0x00;                     // reserved
  descriptor[5] = 0x00;                     // BLOCK LENGTH (MSB): lengths below 65536 only
  descriptor[6] = GetByte(blockLength, 1);  // BLOCK LENGTH
  descriptor[7] = GetByte(blockLength, 0);  // BLOCK LENGTH (LSB)
  return descriptor;
}

ParameterList AnnouncedBlockLengthList(bool tenByte, std::uint16_t blockLength) {
  ParameterList list{};
  // The mode parameter header stays zero (mode data length is reserved for MODE SELECT) except
  // for the block descriptor length.
  const std::uint8_t headerBytes = tenByte ? 8 : 4;
  if (tenByte) {
    Put16(&list.bytes[6], kBlockDescriptorBytes);  // bytes 6-7: BLOCK DESCRIPTOR LENGTH
  } else {
    list.bytes[3] = kBlockDescriptorBytes;         // BLOCK DESCRIPTOR LENGTH
  }
  const auto descriptor = BlockLengthDescriptor(blockLength);
  std::copy(descriptor.begin(), descriptor.end(), list.bytes.begin() + headerBytes);
  list.length = static_cast<std::uint8_t>(headerBytes + kBlockDescriptorBytes);
  return list;
}

}  // namespace pelorin
