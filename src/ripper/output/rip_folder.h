// The first write of a rip: its folder. A folder that cannot be made, or that takes no file, is
// refused here, before any audio is read.
#pragma once

#include <string>

#include "ripper/result.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

// False, with a reason, when the folder cannot be made or written. Leaves nothing in it.
Result<Done> PrepareFolder(const RipPlan& plan);

}  // namespace pelorin::ripper
