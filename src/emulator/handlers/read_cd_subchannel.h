// The sub-channel data READ CD appends to each frame, after its main channel and error field
// bytes, as byte 10 of the block selects it.
//
// Raw P-W is the frame's 96 sub-channel symbols as they come off the disc, one byte each: bit 7
// is P, the pause flag (1 through a pregap, index 0, and 0 elsewhere), bit 6 the Q frame bit by
// bit, most significant first, and bits 5-0 are R to W, which carry nothing on these discs.
// Formatted Q is the twelve bytes of the Q frame, CRC included, and four zero bytes. Corrected
// R-W is 96 bytes of nothing for the same reason.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "emulator/disc/disc_image.h"
#include "emulator/faults/fault_plan.h"
#include "emulator/profile/drive_profile.h"

namespace pelorin::emulator {

enum class SubChannel : std::uint8_t { None, RawPw, FormattedQ, CorrectedRw };

// The selection in READ CD byte 10, bits 2-0; nothing for a reserved value, or for one with R-W
// when the drive's capabilities page says it reads none (or none corrected).
std::optional<SubChannel> SubChannelSelected(std::uint8_t byte10, const DriveProfile& profile);

struct SubChannelData {
  std::array<std::uint8_t, 96> bytes = {};
  std::uint32_t length = 0;
};

// What follows the frame at an address on a track; no bytes for SubChannel::None.
SubChannelData SubChannelOfFrame(const DiscImage& disc, const FaultPlan& faults, std::int32_t lba,
                                 SubChannel selection);

}  // namespace pelorin::emulator
