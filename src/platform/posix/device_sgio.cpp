// POSIX body of the device seam: a device node opened with open(2) and driven with the SG_IO
// ioctl, or a virtual drive of the drive table served in-process. Handles are small numbers
// of our own, so that both kinds look alike to the transport.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/device.h"
#include "platform/drive_table.h"
#include "platform/posix/sgio_translation.h"

namespace pelorin::platform {
namespace {

struct OpenDevice {
  int fd = -1;
  std::shared_ptr<ScsiDevice> virtualDrive;
};

struct HandleTable {
  std::mutex mutex;
  std::map<DeviceHandle, OpenDevice> open;
  DeviceHandle next = 1;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Accepts exactly "\\.\X:", the form the pass-through transport formats.
char LetterOfDevicePath(const char* path) {
  if (path == nullptr || std::strlen(path) != 6 || std::strncmp(path, "\\\\.\\", 4) != 0 || path[5] != ':' ||
      !std::isalpha(static_cast<unsigned char>(path[4]))) {
    return 0;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(path[4])));
}

bool RunOnVirtualDrive(ScsiDevice& drive, PassThroughDirectBlock& block) {
  ScsiPassThroughDirect& sptd = block.sptd;
  if (sptd.CdbLength == 0 || sptd.CdbLength > sizeof sptd.Cdb) return false;
  if (sptd.SenseInfoOffset > sizeof block || sptd.SenseInfoLength > sizeof block - sptd.SenseInfoOffset) return false;
  ScsiExchange exchange;
  exchange.cdb = sptd.Cdb;
  exchange.cdbLength = sptd.CdbLength;
  exchange.data = static_cast<std::uint8_t*>(sptd.DataBuffer);
  exchange.dataLength = sptd.DataBuffer == nullptr ? 0 : sptd.DataTransferLength;
  exchange.dataOut = sptd.DataIn == kScsiIoctlDataOut;
  exchange.timeoutSeconds = sptd.TimeOutValue;
  drive.Execute(exchange);
  sptd.ScsiStatus = exchange.status;
  sptd.DataTransferLength = exchange.transferred;
  const std::size_t senseBytes = std::min<std::size_t>(exchange.senseLength, sptd.SenseInfoLength);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&block) + sptd.SenseInfoOffset, exchange.sense, senseBytes);
  return true;
}

}  // namespace

DeviceHandle CreateDeviceFile(const char* path, std::uint32_t desiredAccess, std::uint32_t shareMode) {
  const char letter = LetterOfDevicePath(path);
  if (letter == 0) return kNoDevice;
  const auto mapping = DriveTable::Lookup(letter);
  if (!mapping) return kNoDevice;

  OpenDevice device;
  if (mapping->IsVirtual()) {
    device.virtualDrive = DriveTable::VirtualDevice(letter);
    if (device.virtualDrive == nullptr) return kNoDevice;
  } else {
    // Without a medium a CD device only opens non-blocking; exclusive when nobody may share it.
    int flags = ((desiredAccess & kGenericWrite) != 0 ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    if (shareMode == 0) flags |= O_EXCL;
    device.fd = ::open(mapping->target.c_str(), flags);
    if (device.fd < 0) return kNoDevice;
  }
  auto& table = Handles();
  std::lock_guard<std::mutex> hold(table.mutex);
  const DeviceHandle handle = table.next++;
  table.open.emplace(handle, std::move(device));
  return handle;
}

void CloseDeviceFile(DeviceHandle handle) {
  OpenDevice device;
  {
    auto& table = Handles();
    std::lock_guard<std::mutex> hold(table.mutex);
    const auto it = table.open.find(handle);
    if (it == table.open.end()) return;
    device = std::move(it->second);
    table.open.erase(it);
  }
  if (device.fd >= 0) ::close(device.fd);
}

bool SendPassThroughDirect(DeviceHandle handle, PassThroughDirectBlock& block) {
  OpenDevice device;
  {
    auto& table = Handles();
    std::lock_guard<std::mutex> hold(table.mutex);
    const auto it = table.open.find(handle);
    if (it == table.open.end()) return false;
    device = it->second;
  }
  if (device.virtualDrive != nullptr) return RunOnVirtualDrive(*device.virtualDrive, block);

  sg_io_hdr_t header;
  if (!BuildSgIoHeader(block, header)) return false;
  if (::ioctl(device.fd, SG_IO, &header) != 0) return false;
  return ApplySgIoResult(header, block);
}

}  // namespace pelorin::platform
