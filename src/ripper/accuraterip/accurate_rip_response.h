// The database's answer for one disc: what each pressing's submitters got for each track.
//
// The answer is a run of chunks, one a pressing, each laid out as
//   1 byte   number of audio tracks
//   4 bytes  id1, 4 bytes id2, 4 bytes cddb (little-endian, as the disc identifier has them)
// and then for each track
//   1 byte   confidence (how many submissions agree)
//   4 bytes  the track's checksum (v1 or v2, whichever the submitters sent)
//   4 bytes  the checksum of frame 450 alone, kept for finding a drive's read offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/result.h"

namespace pelorin::ripper {

struct AccurateRipTrackEntry {
  std::uint8_t confidence = 0;
  std::uint32_t crc = 0;
  std::uint32_t crc450 = 0;
};

struct AccurateRipPressing {
  std::uint32_t id1 = 0, id2 = 0, cddb = 0;
  std::vector<AccurateRipTrackEntry> tracks;
};

struct AccurateRipResponse {
  std::vector<AccurateRipPressing> pressings;
};

inline constexpr std::size_t kAccurateRipChunkHeaderBytes = 13;
inline constexpr std::size_t kAccurateRipTrackEntryBytes = 9;
// The largest pressing (99 tracks) takes 904 bytes; this allows some 290 of them, more than the
// most pressed disc has, while a hostile server cannot make the tool hold much.
inline constexpr std::size_t kMaxAccurateRipResponseBytes = 256 * 1024;

// Every chunk must be for the expected disc and the answer must end with its last chunk; an
// answer larger than kMaxAccurateRipResponseBytes is refused unread.
Result<AccurateRipResponse> ParseAccurateRipResponse(std::span<const std::uint8_t> bytes,
                                                     const AccurateRipDiscId& expected);

}  // namespace pelorin::ripper
