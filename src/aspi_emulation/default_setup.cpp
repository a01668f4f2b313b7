#include "aspi_emulation/default_setup.h"

#include "emulator/drive/virtual_drive_table.h"
#include "platform/drive_table.h"

namespace pelorin::aspi_emulation {

Setup SetupFromDriveTable() {
  emulator::InstallVirtualDrives();
  Setup setup;
  int slot = 0;
  for (const platform::DriveMapping& mapping : platform::DriveTable::Mappings()) {
    if (!mapping.IsVirtual()) continue;
    auto device = platform::DriveTable::VirtualDevice(mapping.letter);
    if (device == nullptr) continue;
    setup.devices.push_back({0, static_cast<std::uint8_t>(slot % aspi::kTargetsPerAdapter),
                             static_cast<std::uint8_t>(slot / aspi::kTargetsPerAdapter),
                             static_cast<std::uint8_t>(mapping.letter - 'A'), std::move(device)});
    ++slot;
  }
  return setup;
}

}  // namespace pelorin::aspi_emulation
