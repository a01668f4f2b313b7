// What each platform body contributes to the drive table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_table.h"

namespace pelorin::platform {

// The letters the table holds when PELORIN_DRIVES is not set.
std::vector<DriveMapping> SystemDriveMappings();

// The drive names of the kernel's CD-ROM list (/proc/sys/dev/cdrom/info): its "drive name:"
// line, which names every CD drive, in numeric order ("sr0", "sr1" ...).
std::vector<std::string> CdromInfoDriveNames(std::string_view info);

}  // namespace pelorin::platform
