// Win32 body of the drive-type seam: virtual letters of the table answer first, as CD-ROM
// drives; every other letter is the system's.
#include <windows.h>

#include <cctype>

#include "platform/drive_table.h"
#include "platform/drive_table_system.h"

namespace pelorin::platform {

std::vector<DriveMapping> SystemDriveMappings() { return {}; }

DriveType GetDriveTypeOfRoot(const char* rootPath) {
  if (rootPath != nullptr && std::isalpha(static_cast<unsigned char>(rootPath[0]))) {
    const auto mapping = DriveTable::Lookup(rootPath[0]);
    if (mapping && mapping->IsVirtual()) {
      return DriveTable::VirtualDevice(mapping->letter) != nullptr ? DriveType::CdRom : DriveType::NoRootDirectory;
    }
  }
  return static_cast<DriveType>(GetDriveTypeA(rootPath));
}

}  // namespace pelorin::platform
