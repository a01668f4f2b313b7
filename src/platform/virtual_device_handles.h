// Device handles for letters that the drive table maps to virtual drives. Shared by both device
// bodies: virtual handles are odd numbers, which no system handle or our POSIX handles ever are,
// so one handle space serves both kinds.
#pragma once

#include <optional>

#include "platform/device.h"

namespace pelorin::platform {

// The letter of a device path of the form "\\.\X:", upper case; 0 for any other text.
char LetterOfDevicePath(const char* path);

// A handle on the letter's virtual drive, or kNoDevice when the letter has none that loads.
DeviceHandle OpenVirtualDeviceHandle(char letter);
// True when the handle was a virtual one (and is now closed).
bool CloseVirtualDeviceHandle(DeviceHandle handle);
// The outcome of the block on a virtual handle; nullopt when the handle is not virtual.
std::optional<bool> SendVirtualPassThrough(DeviceHandle handle, PassThroughDirectBlock& block);

}  // namespace pelorin::platform
