/*
 * Answers which read commands and capability bits a profile has, from its bit set and page bytes.
 */
#include "emulator/profile/drive_profile.h"

namespace pelorin::emulator {

ReadCommandSet ReadCommands(std::initializer_list<ReadCommand> commands) {
  ReadCommandSet set;
  for (const ReadCommand command : commands) set.set(ReadCommandBit(command));
  return set;
}

bool DriveProfile::ReadsAnyReadCd() const {
  return Reads(ReadCommand::ReadCdUserData) || Reads(ReadCommand::ReadCdHeaders) ||
         Reads(ReadCommand::ReadCdAllFields) || Reads(ReadCommand::ReadCdCddaType);
}

bool DriveProfile::Has(int byte, int bit) const {
  // The array starts at page byte 2, so Has(5, 1) tests bit 1 of element 3.
  return (capabilities[static_cast<std::size_t>(byte - 2)] >> bit & 1) != 0;
}

}  // namespace pelorin::emulator
