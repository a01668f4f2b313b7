// What the database said of each FLAC file and the rip's checksums, known only once the rip is
// over: added to the tags of the files that took their names, in the room their writer left.
// The sub-channel's codes go there too when the tags the files were written with had none.
#pragma once

#include <string>

#include "ripper/disc/disc_tags.h"
#include "ripper/record/rip_summary.h"
#include "ripper/result.h"

namespace pelorin::ripper {

// Fails with why some file could not take its tags. `found` holds what the sub-channel added.
Result<Done> TagVerdicts(const RipSummary& summary, const DiscTags& found);

}  // namespace pelorin::ripper
