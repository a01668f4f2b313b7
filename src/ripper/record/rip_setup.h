// What the control and the open drive tell of a rip's setup, for its log and its summary: the
// drive, the overlap and retry settings the run used, and the disc's identifiers.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/extraction_types.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/record/rip_summary.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

// "none", "onerror", "always", as the log and the summary name the jitter modes.
std::string_view JitterModeName(eJitterMode mode);

// Fills the drive, the tuning and the CDDB and MusicBrainz identifiers; `speed` is the multiple
// the run asked for, 0 for the drive's own. Leaves the fields that other parts of the rip fill
// (offset, cache, secure, AccurateRip) as they are.
void DescribeSetup(CPelorinCtrl& control, const DiscLayout& disc, std::int16_t speed, RipSetup& setup);

}  // namespace pelorin::ripper
