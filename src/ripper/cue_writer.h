// The cue sheet written beside a rip once it is over: the disc's identifiers as remarks, then one
// FILE for each file this rip put under its final name, holding its track from 00:00:00. A file
// left under its marked name is not listed, nor is an older file that kept the name: the sheet
// names only what this rip vouches for.
#pragma once

#include <string>

#include "ripper/audio_format.h"
#include "ripper/rip_summary.h"

namespace pelorin::ripper {

// The identifiers come from the summary's setup; an empty one gives no remark.
std::string CueSheetText(const RipSummary& summary, AudioFormat format);

}  // namespace pelorin::ripper
