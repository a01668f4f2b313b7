// The three numbers the AccurateRip database files a disc under, and where its answer lies.
//
// Frame addresses are the table of contents' own (track 1 of a plain disc at 0):
//   id1 = the sum of the audio tracks' start addresses, plus the lead-out's;
//   id2 = the sum of each audio track's start address (1 for a track at 0) times its position
//         among the audio tracks (from 1), plus the lead-out's address times (audio tracks + 1);
//   cddb = the freedb disc identifier of the whole disc, data tracks included.
// The lead-out is the disc's own, also on an enhanced CD: the database was filled by rippers
// that key such a disc by the end of its data session, not by the end of its audio.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ripper/disc/disc_layout.h"

namespace pelorin::ripper {

struct AccurateRipDiscId {
  int audioTracks = 0;
  std::uint32_t id1 = 0, id2 = 0, cddb = 0;

  // Below the database's base address: the last three hexadecimal digits of id1 as folders,
  // lowest first, then "dBAR-" with the track count in three digits and the ids in eight
  // lower-case digits each ("d/c/b/dBAR-011-0012abcd-00ef5678-9a0bcd0b.bin").
  std::string Path() const;
};

// Nothing for a disc without an audio track.
std::optional<AccurateRipDiscId> AccurateRipDiscIdOf(const DiscLayout& disc);

}  // namespace pelorin::ripper
