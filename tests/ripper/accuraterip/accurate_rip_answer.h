// Database answers written byte by byte from the published layout, so that the parser is held
// to the format rather than to itself.
#pragma once

#include <cstdint>
#include <vector>

#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/accuraterip/accurate_rip_response.h"

namespace pelorin::ripper::testing {

inline void PutLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One pressing's chunk: the track count is the number of entries, the ids are the disc's.
inline std::vector<std::uint8_t> Chunk(const AccurateRipDiscId& id, const std::vector<AccurateRipTrackEntry>& tracks) {
  std::vector<std::uint8_t> out;
  out.push_back(static_cast<std::uint8_t>(tracks.size()));
  PutLittleEndian32(out, id.id1);
  PutLittleEndian32(out, id.id2);
  PutLittleEndian32(out, id.cddb);
  for (const auto& track : tracks) {
    out.push_back(track.confidence);
    PutLittleEndian32(out, track.crc);
    PutLittleEndian32(out, track.crc450);
  }
  return out;
}

inline std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& chunks) {
  std::vector<std::uint8_t> out;
  for (const auto& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

}  // namespace pelorin::ripper::testing
