// The MusicBrainz disc identifier, the one today's listeners look their discs up by.
//
// It is SHA-1 over text: the first track number as two upper-case hexadecimal digits, the last
// as two, then 100 offsets as eight digits each: the lead-out first, then tracks 1 to 99 (0 for
// a track the disc does not have). Offsets are frame addresses plus the 150 frames before the
// program area. The 20-byte digest is written in base64 with '.', '_' and '-' in place of
// '+', '/' and '=', 28 characters.
//
// Trailing data tracks (an enhanced CD's second session) are left out: the last track is the
// last audio track, and the lead-out is put 11400 frames (the gap between the sessions) before
// the first of those data tracks, where the audio session ends. An image without that gap (the
// data track straight after the audio, as one-session cue sheets have it) ends the audio at the
// data track's start instead.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ripper/disc/disc_layout.h"

namespace pelorin::ripper {

inline constexpr std::int32_t kSessionGapFrames = 11400;

struct MusicBrainzToc {
  int firstTrack = 0;
  int lastTrack = 0;
  std::array<std::int32_t, 100> offsets{};  // [0] the lead-out, [n] track n
};

// Nothing for a disc without audio, or for a table whose addresses no disc can have.
std::optional<MusicBrainzToc> MusicBrainzTocOf(const DiscLayout& disc);
std::string MusicBrainzDiscId(const MusicBrainzToc& toc);

}  // namespace pelorin::ripper
