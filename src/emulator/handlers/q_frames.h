// The Q sub-channel of the program area as a pressed disc carries it: for every frame, twelve
// bytes of CONTROL and ADR, nine of data and the CRC.
//
// Most frames give the position (ADR 1): track and index, the time within the track, counting
// down through the pregap to zero at INDEX 01 and up from there, and the time on the disc (the
// LBA plus the 150 frames before the program area), all in BCD. A disc that has a media
// catalogue number gives it (ADR 2) instead of the position in one frame of every hundred, and a
// track with an ISRC gives that (ADR 3) in one other: frames 25 and 75 of each hundred of
// absolute time, the ISRC only from INDEX 01 on. The frame where a track or an index begins
// always gives its position, so that a search for the change finds it there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emulator/disc/disc_image.h"
#include "emulator/faults/fault_plan.h"

namespace pelorin::emulator {

inline constexpr std::size_t kQFrameBytes = 12;
using QFrame = std::array<std::uint8_t, kQFrameBytes>;

// The Q frame at an address that lies on a track. A frame the damage list covers carries a CRC
// that does not match its data.
QFrame QFrameAt(const DiscImage& disc, const std::vector<BadQCrcFault>& damage, std::int32_t lba);

}  // namespace pelorin::emulator
