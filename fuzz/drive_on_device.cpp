#include "drive_on_device.h"

#include "isolated_drives.h"
#include "platform/drive_table.h"
#include "scratch_folder.h"

namespace pelorin::fuzzing {

DriveOnDevice::DriveOnDevice(std::shared_ptr<platform::ScsiDevice> device) {
  ShowOnlyDrive(kFuzzDriveLetter, std::move(device));
  // Reopening starts the file empty, so it never outgrows one input.
  log_.Open((ScratchFolder() / "drive.log").string());
  drive_.EnableLogging(1);
  initialized_ = transport_.InitializeBus(&log_) && drive_.Initialize(&transport_, kFuzzDriveLetter, &log_);
}

DriveOnDevice::~DriveOnDevice() {
  transport_.CloseDevice(drive_.Address());
  platform::DriveTable::Set({});
}

}  // namespace pelorin::fuzzing
