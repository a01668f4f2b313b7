#include "isolated_drives.h"

#include <cstdlib>

#include "platform/drive_table.h"
#include "transport/aspi_library_location.h"
#include "transport/native_transport.h"

namespace pelorin::fuzzing {

void ClearDriveSettings() {
  for (const char* name : {"PELORIN_DRIVES", kTransportSetting, kAspiLibrarySetting}) unsetenv(name);
}

void ShowOnlyDrive(char letter, std::shared_ptr<platform::ScsiDevice> device) {
  // Set, never Reset: a reset table would read the environment again on its next use.
  platform::DriveTable::Set({});
  platform::DriveTable::AttachVirtualDevice(letter, std::move(device));
}

}  // namespace pelorin::fuzzing
