#include <algorithm>
#include <iterator>

#include "emulator/handlers/handlers.h"

namespace pelorin::emulator {
namespace {

bool HasReadCd(const DriveProfile& p) { return p.ReadsAnyReadCd(); }
bool HasD4(const DriveProfile& p) { return p.Reads(ReadCommand::VendorD4Ten) || p.Reads(ReadCommand::VendorD4Twelve); }
bool HasD5(const DriveProfile& p) { return p.Reads(ReadCommand::VendorD5); }
bool HasD8(const DriveProfile& p) { return p.Reads(ReadCommand::VendorD8); }
bool HasAudioPlay(const DriveProfile& p) { return p.Has(4, 0); }
bool HasSixByteMode(const DriveProfile& p) { return p.sixByteModeCommands; }
bool HasTenByteMode(const DriveProfile& p) { return p.tenByteModeCommands; }

constexpr CommandEntry kCommands[] = {
    {0x00, 6, true, TestUnitReady},
    {0x01, 6, true, RezeroUnit},
    {0x12, 6, false, Inquiry},
    {0x15, 6, false, ModeSelect6, HasSixByteMode},
    {0x1A, 6, false, ModeSense6, HasSixByteMode},
    {0x1B, 6, false, StartStopUnit},
    {0x1E, 6, false, PreventAllowMediumRemoval},
    {0x28, 10, true, Read10},
    {0x42, 10, true, ReadSubChannel},
    {0x43, 10, true, ReadToc},
    {0x4B, 10, true, PauseResume},
    {0x51, 10, true, ReadDiscInformation},
    {0x52, 10, true, ReadTrackInformation},
    {0x55, 10, false, ModeSelect10, HasTenByteMode},
    {0x5A, 10, false, ModeSense10, HasTenByteMode},
    {0xA5, 12, true, PlayAudio12, HasAudioPlay},
    {0xBB, 12, false, SetCdSpeed},
    {0xBE, 12, true, ReadCd, HasReadCd},
    {0xD4, 10, true, VendorReadD4, HasD4},
    {0xD5, 10, true, VendorReadD5, HasD5},
    {0xD8, 12, true, VendorReadD8, HasD8},
};

}  // namespace

const CommandEntry* FindCommand(std::uint8_t opcode) {
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [opcode](const CommandEntry& entry) { return entry.opcode == opcode; });
  return found == std::end(kCommands) ? nullptr : found;
}

}  // namespace pelorin::emulator
