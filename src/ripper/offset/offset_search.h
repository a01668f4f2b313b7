// Finding the drive's read offset from any disc the AccurateRip database knows: a few whole
// tracks are read once each, straight from the drive and uncorrected, with room either side for
// the largest offset searched, and each is searched at every offset in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "ripper/accuraterip/accurate_rip_response.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/offset/offset_match.h"
#include "ripper/result.h"

namespace pelorin {
class CDDrive;
}

namespace pelorin::ripper {

// Three tracks: two that agree settle the offset, and a third still settles it when one of
// them is damaged or was pressed apart from the others.
inline constexpr int kOffsetSearchTracks = 3;

// The tracks to read, by number: audio tracks that the database has submissions for, those
// inside the disc first (the first and last tracks lose their ends to the checksums' skips and
// may need reads past the disc's edges), then the first and the last, up to `count`.
std::vector<int> TracksForOffsetSearch(const DiscLayout& disc, const AccurateRipResponse& response, int count);

struct OffsetSearchResult {
  std::vector<int> tracks;                  // read and searched
  int tracksNeeded = 0;                     // how many an offset had to match on: 2, or 1 on a one-track disc
  std::vector<TrackOffsetMatches> matches;  // each track's, in the order read
  std::vector<AgreedOffset> agreed;         // the offsets that enough tracks match on, best first
  int reads = 0;                            // read commands sent to the drive
};

// Reads the tracks of TracksForOffsetSearch with their room, each frame once (neighbours' rooms
// are read together), in reads of at most 27 frames, and searches
// corrections from -maxOffset to maxOffset. Fails, with the reason, when the database has
// nothing to compare or the drive cannot read a track.
Result<OffsetSearchResult> SearchDriveOffset(CDDrive& drive, const DiscLayout& disc,
                                             const AccurateRipResponse& response, std::int32_t maxOffset);

}  // namespace pelorin::ripper
