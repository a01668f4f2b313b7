// POSIX body of the device seam: a device node opened with open(2) and driven with the SG_IO
// ioctl. Letters mapped to virtual drives are served in-process.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/device.h"
#include "platform/drive_table.h"
#include "platform/posix/sgio_translation.h"
#include "platform/virtual_device_handles.h"

namespace pelorin::platform {
namespace {

// A descriptor travels as a multiple of four, clear of the odd virtual handles and of 0.
DeviceHandle HandleOfDescriptor(int fd) { return static_cast<DeviceHandle>(fd + 1) * 4; }
int DescriptorOfHandle(DeviceHandle handle) {
  return handle > 0 && handle % 4 == 0 ? static_cast<int>(handle / 4 - 1) : -1;
}

}  // namespace

DeviceHandle CreateDeviceFile(const char* path, std::uint32_t desiredAccess, std::uint32_t shareMode) {
  const char letter = LetterOfDevicePath(path);
  if (letter == 0) return kNoDevice;
  const auto mapping = DriveTable::Lookup(letter);
  if (!mapping) return kNoDevice;
  if (mapping->IsVirtual()) return OpenVirtualDeviceHandle(letter);

  // Without a medium a CD device only opens non-blocking; exclusive when nobody may share it.
  int flags = ((desiredAccess & kGenericWrite) != 0 ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
  if (shareMode == 0) flags |= O_EXCL;
  const int fd = ::open(mapping->target.c_str(), flags);
  return fd < 0 ? kNoDevice : HandleOfDescriptor(fd);
}

void CloseDeviceFile(DeviceHandle handle) {
  if (CloseVirtualDeviceHandle(handle)) return;
  const int fd = DescriptorOfHandle(handle);
  if (fd >= 0) ::close(fd);
}

bool SendPassThroughDirect(DeviceHandle handle, PassThroughDirectBlock& block) {
  if (const auto outcome = SendVirtualPassThrough(handle, block)) return *outcome;
  const int fd = DescriptorOfHandle(handle);
  if (fd < 0) return false;
  sg_io_hdr_t header;
  if (!BuildSgIoHeader(block, header)) return false;
  if (::ioctl(fd, SG_IO, &header) != 0) return false;
  return ApplySgIoResult(header, block);
}

}  // namespace pelorin::platform
