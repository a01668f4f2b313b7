// The fields at the head of every drive object through which a transport addresses the drive.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/device.h"

namespace pelorin {

struct DeviceAddress {
  char DriveLetter = ' ';
  std::uint8_t HostAdapter = 0;
  std::uint8_t Lun = 0;
  std::uint8_t Target = 0;
  platform::DeviceHandle DeviceHandle = platform::kNoDevice;
  // Set by an extraction for its whole run on the worker's thread, read by every command on
  // whichever thread sends it.
  std::atomic<std::uint32_t> HeldOpen = 0;
  std::uint32_t TenByteModeCommands = 0;  // 1 selects the 10-byte MODE SENSE/SELECT forms

  // The drive's identity texts follow the address; the ASPI transport names them in its log.
  std::string Product;
  std::string Vendor;
};

}  // namespace pelorin
