// A drive object reached through the real pass-through transport, its device the only drive in
// the table, with logging on into a log file of the scratch folder so the failure dumps run too.
#pragma once

#include <memory>

#include "drive/cd_drive.h"
#include "platform/scsi_device.h"
#include "transport/log_writer.h"
#include "transport/pass_through_transport.h"

namespace pelorin::fuzzing {

inline constexpr char kFuzzDriveLetter = 'D';

class DriveOnDevice {
 public:
  explicit DriveOnDevice(std::shared_ptr<platform::ScsiDevice> device);
  ~DriveOnDevice();
  DriveOnDevice(const DriveOnDevice&) = delete;
  DriveOnDevice& operator=(const DriveOnDevice&) = delete;

  CDDrive& Drive() { return drive_; }
  LogWriter& Log() { return log_; }
  bool Initialized() const { return initialized_; }

 private:
  LogWriter log_;
  PassThroughTransport transport_{OsClass::Windows2000};
  CDDrive drive_;
  bool initialized_ = false;
};

}  // namespace pelorin::fuzzing
