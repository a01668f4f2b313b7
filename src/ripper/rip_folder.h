// The first writes of a rip: its folder and the cue sheet. A folder that cannot take them is
// refused here, before any audio is read.
#pragma once

#include <string>

#include "ripper/rip_plan.h"

namespace pelorin::ripper {

// False, with a reason, when the folder cannot be made or written.
bool PrepareFolder(const RipPlan& plan, const std::string& cueText, std::string& error);

}  // namespace pelorin::ripper
