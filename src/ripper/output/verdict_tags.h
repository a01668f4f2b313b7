// What the database said of each FLAC or MP3 file and the rip's checksums, known only once the
// passes are over: set in the tags of each file that is to take its name, under its marked name,
// before it is flushed and renamed. The sub-channel's codes go there too when the tags the files
// were written with had none.
#pragma once

#include <string>

#include "ripper/disc/disc_tags.h"
#include "ripper/output/audio_format.h"
#include "ripper/output/file_tags.h"
#include "ripper/record/rip_summary.h"
#include "ripper/result.h"

namespace pelorin::ripper {

// Fails with why some file could not take its tags. `found` holds what the sub-channel added.
Result<Done> TagVerdicts(const RipSummary& summary, const DiscTags& found, AudioFormat format, const TagStyle& style);

}  // namespace pelorin::ripper
