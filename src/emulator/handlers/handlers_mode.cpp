// MODE SENSE of the capabilities page 2Ah and MODE SELECT of the block length; the 6-byte and
// 10-byte forms share one body.
#include <cstring>

#include "cd/frame_sizes.h"
#include "emulator/handlers/handlers.h"

namespace pelorin::emulator {
namespace {

constexpr std::uint8_t kCapabilitiesPage = 0x2A;
constexpr std::uint8_t kAllPages = 0x3F;
// Counts the two-byte page header as well, so the page's own length byte holds 24.
constexpr std::size_t kPageLength = 26;
constexpr std::uint32_t kBlockDescriptorLength = 8;

// The values match the top two bits of byte 2 in MODE SENSE, so the cast there yields a named
// value for each of the four bit patterns.
enum class PageControl : std::uint8_t { Current = 0, Changeable = 1, Default = 2, Saved = 3 };

// Builds the page in layers: zeros, the header, the profile's capability bytes, then the fields
// that depend on the drive's state. The caller must provide kPageLength bytes at page. Default
// values show an unlocked drive at its maximum speeds, while current values take the lock and both
// speeds from the state.
void BuildCapabilitiesPage(const DriveState& state, PageControl control, std::uint8_t* page) {
  std::memset(page, 0, kPageLength);
  page[0] = kCapabilitiesPage;
  page[1] = kPageLength - 2;  // page length
  if (control == PageControl::Changeable) return;  // nothing on this page can be changed
  const DriveProfile& profile = state.profile;
  std::memcpy(page + 2, profile.capabilities.data(), profile.capabilities.size());
  const bool locked = control == PageControl::Current && state.locked;
  // This must follow the copy, since it edits a byte the profile supplied. The mask 0x1D clears
  // the mechanism type in bits 7-5 and the lock state in bit 1 and keeps the rest. A profile byte
  // of 0x29 with mechanism 1 stays 0x29 when unlocked and becomes 0x2B when locked.
  page[6] = static_cast<std::uint8_t>((page[6] & 0x1D) | static_cast<std::uint8_t>(profile.mechanism) << 5 |
                                      (locked ? 0x02 : 0x00));  // mechanism, lock state
  const bool current = control == PageControl::Current;
  PutBe16(page + 8, profile.maxReadSpeedKBps);                                  // maximum read speed
  PutBe16(page + 10, profile.volumeLevels);                                     // volume levels
  PutBe16(page + 12, profile.bufferSizeKB);                                     // buffer size
  PutBe16(page + 14, current ? state.readSpeedKBps : profile.maxReadSpeedKBps);  // current read speed
  PutBe16(page + 18, profile.maxWriteSpeedKBps);                                // maximum write speed
  PutBe16(page + 20, current ? state.writeSpeedKBps : profile.maxWriteSpeedKBps);  // current write speed
}

// The block length is a 24-bit big-endian number in bytes 5 to 7, so 2352 (0x930) is stored as 00
// 09 30.
void PutBlockDescriptor(std::uint8_t* at, std::uint32_t blockLength) {
  std::memset(at, 0, kBlockDescriptorLength);  // density code 0, number of blocks 0 (the whole disc)
  at[5] = static_cast<std::uint8_t>(blockLength >> 16);
  PutBe16(at + 6, blockLength);
}

// Lays out header, optional block descriptor and page one after the other. The descriptor shows
// the block length ModeSelect last stored, whichever page control was asked for. Asking for all
// pages gives the same reply as asking for page 2Ah.
Outcome ModeSense(DriveState& state, const Command& command, bool tenByte) {
  const bool disableBlockDescriptors = command.Bit(1, 3);
  const auto control = static_cast<PageControl>(command.Byte(2) >> 6);
  const std::uint8_t pageCode = command.Byte(2) & 0x3F;
  // Tested before the page code, so a request for saved values gets this answer even for a page
  // the drive does not have.
  if (control == PageControl::Saved) return Outcome::Fail(sense::kSavingParametersNotSupported);
  if ((pageCode != kCapabilitiesPage && pageCode != kAllPages) || command.Byte(3) != 0) {
    return Outcome::Fail(sense::kInvalidFieldInCdb);
  }
  // Sized for the longest reply, 8 + 8 + 26 = 42 bytes; the shorter forms use only the front of
  // it.
  std::uint8_t reply[8 + kBlockDescriptorLength + kPageLength] = {};
  const std::size_t headerLength = tenByte ? 8 : 4;
  const std::size_t descriptorLength = disableBlockDescriptors ? 0 : kBlockDescriptorLength;
  if (descriptorLength != 0) PutBlockDescriptor(reply + headerLength, state.blockLength);
  BuildCapabilitiesPage(state, control, reply + headerLength + descriptorLength);
  const std::size_t total = headerLength + descriptorLength + kPageLength;
  if (tenByte) {
    // The length leaves out its own field, two bytes here and one in the short form. With a
    // descriptor, the 42-byte reply announces 40 and the 38-byte short form announces 37. It
    // describes the full reply, whatever allocation length the host gave.
    PutBe16(reply, static_cast<std::uint32_t>(total - 2));  // mode data length
    PutBe16(reply + 6, static_cast<std::uint32_t>(descriptorLength));
  } else {
    reply[0] = static_cast<std::uint8_t>(total - 1);  // mode data length
    reply[3] = static_cast<std::uint8_t>(descriptorLength);
  }
  return Reply(command, reply, total, tenByte ? command.Be16(7) : command.Byte(4));
}

// Checks the whole parameter list before storing anything, so a rejected list leaves the block
// length as it was. The stored length appears in later MODE SENSE replies and decides whether
// READ(10) transfers raw frames.
Outcome ModeSelect(DriveState& state, const Command& command, bool tenByte) {
  const bool savePages = command.Bit(1, 0);
  if (savePages) return Outcome::Fail(sense::kInvalidFieldInCdb);
  const std::uint32_t listLength = tenByte ? command.Be16(7) : command.Byte(4);
  const std::uint32_t headerLength = tenByte ? 8 : 4;
  // An empty list is a valid request that changes nothing, and it must return before the header is
  // read.
  if (listLength == 0) return Outcome::Good();
  // Guarantees that the complete header, and everything up to listLength, lies within the host's
  // data before list is indexed.
  if (command.outLength < listLength || listLength < headerLength) {
    return Outcome::Fail(sense::kParameterListLengthError);
  }
  const std::uint8_t* list = command.out;
  const std::uint32_t announced = tenByte ? static_cast<std::uint32_t>(list[6] << 8 | list[7]) : list[3];
  const std::uint8_t* rest = list + headerLength;
  std::uint32_t restLength = listLength - headerLength;
  // Just one block descriptor, or none, is accepted.
  if (announced != 0 && announced != kBlockDescriptorLength) return Outcome::Fail(sense::kInvalidFieldInParameterList);
  if (announced > restLength) return Outcome::Fail(sense::kParameterListLengthError);

  const std::uint8_t* descriptor = nullptr;
  if (announced == kBlockDescriptorLength) {
    descriptor = rest;
    // Whatever is still counted in restLength after the descriptor is taken off would be mode page
    // data.
    restLength -= kBlockDescriptorLength;
  } else if (state.profile.acceptsUnannouncedBlockDescriptor && restLength == kBlockDescriptorLength && rest[0] == 0) {
    descriptor = rest;  // read as a block descriptor, although the header announced none
    restLength = 0;
  }
  // Page 2Ah is the only page here, and none of it can be set.
  if (restLength != 0) return Outcome::Fail(sense::kInvalidFieldInParameterList);
  if (descriptor != nullptr) {
    const std::uint32_t blockLength = static_cast<std::uint32_t>(descriptor[5]) << 16 |
                                      static_cast<std::uint32_t>(descriptor[6] << 8 | descriptor[7]);
    // Bytes 00 08 00 select 2048 and 00 09 30 select 2352. A list with a header alone never gets
    // here and succeeds with the block length unchanged.
    const bool supported = blockLength == 2048 || blockLength == kFrameBytes;
    if (descriptor[0] != 0 || !supported) return Outcome::Fail(sense::kInvalidFieldInParameterList);
    state.blockLength = blockLength;
  }
  return Outcome::Good(listLength);
}

}  // namespace

Outcome ModeSense6(DriveState& state, const Command& command) { return ModeSense(state, command, false); }
Outcome ModeSense10(DriveState& state, const Command& command) { return ModeSense(state, command, true); }
Outcome ModeSelect6(DriveState& state, const Command& command) { return ModeSelect(state, command, false); }
Outcome ModeSelect10(DriveState& state, const Command& command) { return ModeSelect(state, command, true); }

}  // namespace pelorin::emulator
