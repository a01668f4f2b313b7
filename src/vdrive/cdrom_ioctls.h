// The calls a program makes on a Linux CD device node, answered by a virtual drive: SG_IO and
// CDROM_SEND_PACKET carry the program's own command blocks through; the CD-ROM driver's ioctls
// (table of contents, status, capabilities, audio read, sub-channel ...) become the command
// blocks the Linux CD-ROM driver itself would send to an MMC drive for them.
#pragma once

#include <cstdint>

#include "platform/scsi_device.h"

namespace pelorin::vdrive {

// What the ioctl returns, or the errno it fails with (value -1 then).
struct IoctlResult {
  int value = 0;
  int error = 0;
};

// `arg` is the ioctl's third argument as the program passed it. Requests a CD device does not
// know fail with ENOTTY, as the system's do.
IoctlResult NodeIoctl(platform::ScsiDevice& drive, unsigned long request, void* arg);

// The errno the Linux SCSI CD driver turns a failed command into: no medium for NOT READY and
// UNIT ATTENTION, "operation not supported" for an unknown command, I/O error otherwise.
int ErrnoOfSense(const std::uint8_t* sense, std::uint8_t senseLength);

}  // namespace pelorin::vdrive
