// Only the drives a target attaches are visible: no real device, no system library.
#pragma once

#include <memory>

#include "platform/scsi_device.h"

namespace pelorin::fuzzing {

// Clears the settings that could name a device node or load a library; call before the first input.
void ClearDriveSettings();
// Empties the drive table and attaches the device to the letter, the only drive there is.
void ShowOnlyDrive(char letter, std::shared_ptr<platform::ScsiDevice> device);

}  // namespace pelorin::fuzzing
