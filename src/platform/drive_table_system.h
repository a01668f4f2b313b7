// What each platform body contributes to the drive table.
#pragma once

#include <vector>

#include "platform/drive_table.h"

namespace pelorin::platform {

// The letters the table holds when PELORIN_DRIVES is not set.
std::vector<DriveMapping> SystemDriveMappings();

}  // namespace pelorin::platform
