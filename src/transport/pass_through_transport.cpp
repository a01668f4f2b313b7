/*
 * Sends SCSI commands through the platform's pass-through call on a device handle kept in the
 * drive object. InitializeBus must succeed first, because it picks the access and share modes that
 * OpenDevice uses and sets the flag that OpenDevice and ExecuteCommand check. The inherited mode
 * operations also reach the drive through this ExecuteCommand. The recursive lock is held for a
 * whole command, including the open and close nested in it.
 */
#include "transport/pass_through_transport.h"

#include <cstdio>
#include <cstring>

#include "platform/device.h"
#include "platform/scsi_device.h"
#include "transport/pass_through_request.h"

namespace pelorin {

PassThroughTransport::PassThroughTransport() : PassThroughTransport(PlatformProbe().GetOsClass()) {}

PassThroughTransport::PassThroughTransport(OsClass accessClass) : accessClass_(accessClass) {}

// Handles still open in drive objects belong to them; only the inherited state goes.
PassThroughTransport::~PassThroughTransport() = default;

bool PassThroughTransport::InitializeBus(LogWriter* log) {
  if (log == nullptr) return false;
  log_ = log;
  switch (accessClass_) {
    case OsClass::WindowsNT4:
      desiredAccess_ = platform::kGenericRead;
      shareMode_ = platform::kFileShareRead;
      break;
    case OsClass::Windows2000:
    case OsClass::WindowsVista:
      desiredAccess_ = platform::kGenericRead | platform::kGenericWrite;
      shareMode_ = platform::kFileShareRead | platform::kFileShareWrite;
      break;
    // Any other class is refused before initialised_ is set, so a new transport stays unable to
    // open drives.
    default:
      return false;
  }
  initialised_ = 1;
  return true;
}

bool PassThroughTransport::SetDriveParameters(char letter, DeviceAddress* drive) {
  platform::LockGuard hold(lock_);
  if (drive == nullptr) return false;
  drive->DriveLetter = letter;
  drive->HostAdapter = 0;
  drive->Target = 0;
  drive->Lun = 0;
  drive->DeviceHandle = platform::kNoDevice;
  return true;
}

bool PassThroughTransport::ResetDevice(DeviceAddress* /*drive*/, std::uint32_t /*timeoutSeconds*/) { return true; }

bool PassThroughTransport::OpenDevice(DeviceAddress* drive) {
  platform::LockGuard hold(lock_);
  if (drive == nullptr || initialised_ == 0) return false;
  // A second open without a close would otherwise lose the first handle for good.
  PassThroughTransport::CloseDevice(drive);
  // For drive D the path is \\.\D: with six characters and a NUL, so seven of the eight bytes are
  // used.
  char path[8];
  std::snprintf(path, sizeof path, "\\\\.\\%c:", drive->DriveLetter);
  drive->DeviceHandle = platform::CreateDeviceFile(path, desiredAccess_, shareMode_);
  return drive->DeviceHandle != platform::kNoDevice;
}

void PassThroughTransport::CloseDevice(DeviceAddress* drive) {
  platform::LockGuard hold(lock_);
  if (drive == nullptr || drive->DeviceHandle == platform::kNoDevice) return;
  platform::CloseDeviceFile(drive->DeviceHandle);
  drive->DeviceHandle = platform::kNoDevice;
}

bool PassThroughTransport::ExecuteCommand(const std::uint8_t* cdb, DeviceAddress* drive, std::uint8_t cdbLength,
                                          void* data, std::uint32_t dataLength, std::uint32_t dataOut,
                                          std::uint8_t* sense, std::uint32_t timeoutSeconds) {
  platform::LockGuard hold(lock_);
  if (initialised_ == 0 || drive == nullptr) return false;
  // FillPassThroughBlock copies cdbLength bytes unchecked into a 16-byte field, so this limit must
  // come before it.
  if (cdb == nullptr || cdbLength > kCommandBlockBytes) return false;
  // Decided once, so that a command closes exactly what it opened.
  const bool openForThisCommand = drive->HeldOpen == 0;
  // While HeldOpen is nonzero the handle already in the drive is used and left open. A failed open
  // returns with sense untouched.
  if (openForThisCommand && !OpenDevice(drive)) return false;

  platform::PassThroughDirectBlock block;
  FillPassThroughBlock(block, cdb, cdbLength, data, dataLength, dataOut != 0, timeoutSeconds);
  const bool sent = platform::SendPassThroughDirect(drive->DeviceHandle, block);
  // Sense is copied whatever the SCSI status, so a caller can read why a command failed; if the
  // send itself failed, the buffer keeps its old contents.
  if (sent && sense != nullptr) std::memcpy(sense, block.SenseArea, kSenseBytes);
  if (openForThisCommand) CloseDevice(drive);
  // What the device did not transfer is not examined: a short read with GOOD status succeeded.
  return sent && block.sptd.ScsiStatus == platform::kScsiStatusGood;
}

}  // namespace pelorin
