/*
 * Keeps a process-wide table from odd handle numbers to virtual drives and runs pass-through
 * blocks on them. Opening takes the drive from the drive table and files it under a new number;
 * sending looks the number up and executes the block in the calling thread; closing removes the
 * entry. One mutex guards the table, but it is not held while a command runs.
 */
#include "platform/virtual_device_handles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/drive_table.h"

namespace pelorin::platform {
namespace {

struct VirtualHandles {
  std::mutex mutex;
  std::map<DeviceHandle, std::shared_ptr<ScsiDevice>> open;
  // Starts at 1 and grows by 2, giving 1, 3, 5 and so on; closed numbers are not handed out again.
  DeviceHandle next = 1;
};

VirtualHandles& Handles() {
  static VirtualHandles handles;
  return handles;
}

// Returns a shared reference, so a drive stays alive through its command even if another thread
// closes the handle meanwhile.
std::shared_ptr<ScsiDevice> DriveOf(DeviceHandle handle) {
  auto& handles = Handles();
  std::lock_guard<std::mutex> hold(handles.mutex);
  const auto it = handles.open.find(handle);
  return it == handles.open.end() ? nullptr : it->second;
}

bool RunOnVirtualDrive(ScsiDevice& drive, PassThroughDirectBlock& block) {
  ScsiPassThroughDirect& sptd = block.sptd;
  if (sptd.CdbLength == 0 || sptd.CdbLength > sizeof sptd.Cdb) return false;
  // Checking the offset first keeps the subtraction from wrapping and bounds the sense copy below.
  if (sptd.SenseInfoOffset > sizeof block || sptd.SenseInfoLength > sizeof block - sptd.SenseInfoOffset) return false;
  ScsiExchange exchange;
  exchange.cdb = sptd.Cdb;
  exchange.cdbLength = sptd.CdbLength;
  exchange.data = static_cast<std::uint8_t*>(sptd.DataBuffer);
  // Without a buffer the drive is told a length of 0, whatever the block asks for.
  exchange.dataLength = sptd.DataBuffer == nullptr ? 0 : sptd.DataTransferLength;
  exchange.dataOut = sptd.DataIn == kScsiIoctlDataOut;
  exchange.timeoutSeconds = sptd.TimeOutValue;
  drive.Execute(exchange);
  sptd.ScsiStatus = exchange.status;
  sptd.DataTransferLength = exchange.transferred;
  // The shorter length wins: 18 sense bytes for a 32-byte area copy 18, for an 8-byte area 8.
  const std::size_t senseBytes = std::min<std::size_t>(exchange.senseLength, sptd.SenseInfoLength);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&block) + sptd.SenseInfoOffset, exchange.sense, senseBytes);
  return true;
}

}  // namespace

char LetterOfDevicePath(const char* path) {
  // The length test comes first, so indexes 4 and 5 are known to exist; the escaped literal is
  // four characters long.
  if (path == nullptr || std::strlen(path) != 6 || std::strncmp(path, "\\\\.\\", 4) != 0 || path[5] != ':' ||
      !std::isalpha(static_cast<unsigned char>(path[4]))) {
    return 0;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(path[4])));
}

DeviceHandle OpenVirtualDeviceHandle(char letter) {
  auto drive = DriveTable::VirtualDevice(letter);
  if (drive == nullptr) return kNoDevice;
  auto& handles = Handles();
  std::lock_guard<std::mutex> hold(handles.mutex);
  const DeviceHandle handle = handles.next;
  handles.next += 2;
  handles.open.emplace(handle, std::move(drive));
  return handle;
}

bool CloseVirtualDeviceHandle(DeviceHandle handle) {
  auto& handles = Handles();
  std::lock_guard<std::mutex> hold(handles.mutex);
  return handles.open.erase(handle) != 0;
}

std::optional<bool> SendVirtualPassThrough(DeviceHandle handle, PassThroughDirectBlock& block) {
  const auto drive = DriveOf(handle);
  // An empty result means "not ours" and sends the caller on to the system, unlike false, which is
  // a failed command.
  if (drive == nullptr) return std::nullopt;
  return RunOnVirtualDrive(*drive, block);
}

}  // namespace pelorin::platform
