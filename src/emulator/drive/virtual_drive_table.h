// Virtual drives for the platform drive table: PELORIN_DRIVES=V=virtual:SPEC, where SPEC is
// "sample" (the built-in sample disc), a CUE sheet (*.cue) or a description file (*.json).
// InstallVirtualDrives, which lets the drive table build them, is a host's (pelorin/virtual_drives.h).
#pragma once

#include <memory>
#include <string>

#include "emulator/drive/virtual_drive.h"
#include "pelorin/virtual_drives.h"

namespace pelorin::emulator {

// Null with a reason when the text after "virtual:" names nothing usable.
std::shared_ptr<VirtualDrive> MakeVirtualDrive(const std::string& spec, std::string& error);

}  // namespace pelorin::emulator
