// Opening a drive's device and sending it one pass-through control block.
// Bodies: posix/device_sgio.cpp (open(2) and the SG_IO ioctl), win32/device_spti.cpp
// (CreateFileA and DeviceIoControl). Letters that the drive table maps to a virtual drive are
// served in-process on both platforms.
#pragma once

#include <cstdint>

#include "platform/pass_through_block.h"

namespace pelorin::platform {

using DeviceHandle = std::intptr_t;
inline constexpr DeviceHandle kNoDevice = 0;

// Win32 access and share masks, which the pass-through transport chooses by platform class.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
inline constexpr std::uint32_t kFileShareRead = 0x1u;
inline constexpr std::uint32_t kFileShareWrite = 0x2u;

// Opens a device path of the form "\\.\X:"; kNoDevice when it cannot be opened.
DeviceHandle CreateDeviceFile(const char* path, std::uint32_t desiredAccess, std::uint32_t shareMode);
void CloseDeviceFile(DeviceHandle handle);
// One IOCTL_SCSI_PASS_THROUGH_DIRECT: the block goes in and comes back with status and sense.
// False when the call itself failed (no such handle, the system rejected the request).
bool SendPassThroughDirect(DeviceHandle handle, PassThroughDirectBlock& block);

}  // namespace pelorin::platform
