// Win32 body of the device seam: CreateFileA on "\\.\X:" and IOCTL_SCSI_PASS_THROUGH_DIRECT.
// Letters mapped to virtual drives are served in-process.
#include <windows.h>

#include "platform/device.h"
#include "platform/drive_table.h"
#include "platform/virtual_device_handles.h"

namespace pelorin::platform {

DeviceHandle CreateDeviceFile(const char* path, std::uint32_t desiredAccess, std::uint32_t shareMode) {
  const char letter = LetterOfDevicePath(path);
  if (letter != 0) {
    const auto mapping = DriveTable::Lookup(letter);
    if (mapping && mapping->IsVirtual()) return OpenVirtualDeviceHandle(letter);
  }
  // Anything but a virtual letter arrives here with its path unchanged, including text that is no
  // drive path.
  const HANDLE handle = CreateFileA(path, desiredAccess, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
  // Both kinds of handle thus report failure as kNoDevice, so callers test a single value.
  return handle == INVALID_HANDLE_VALUE ? kNoDevice : reinterpret_cast<DeviceHandle>(handle);
}

void CloseDeviceFile(DeviceHandle handle) {
  // The virtual table is asked first, so that its numbers never reach CloseHandle.
  if (CloseVirtualDeviceHandle(handle)) return;
  if (handle != kNoDevice) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool SendPassThroughDirect(DeviceHandle handle, PassThroughDirectBlock& block) {
  // A result holding false also returns here, so a failed virtual command is not retried on the
  // system.
  if (const auto outcome = SendVirtualPassThrough(handle, block)) return *outcome;
  DWORD returned = 0;
  // The same block serves as input and output, so status, transfer length and sense data come back
  // in place.
  return DeviceIoControl(reinterpret_cast<HANDLE>(handle), kIoctlScsiPassThroughDirect, &block, sizeof block, &block,
                         sizeof block, &returned, nullptr) != FALSE;
}

}  // namespace pelorin::platform
