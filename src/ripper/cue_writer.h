// The cue sheet written beside a rip: one FILE per ripped file, each holding its track from
// 00:00:00, with the disc's identifiers as remarks.
#pragma once

#include <string>

#include "ripper/audio_format.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

struct CueDiscInfo {
  std::string cddbId;         // empty: no remark
  std::string musicBrainzId;  // empty: no remark
};

std::string WriteCueSheet(const RipPlan& plan, AudioFormat format, const CueDiscInfo& disc);

}  // namespace pelorin::ripper
