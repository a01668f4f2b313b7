// Keeps a drive's device open for a whole run, so that the transport sends every command of
// the run, and the host's commands meanwhile, through one open device.
#pragma once

namespace pelorin {

class CDDrive;

class HeldOpenDevice {
 public:
  // Opens the device through the drive's transport and marks it held. A failed open is not
  // reported: it shows as failing reads.
  explicit HeldOpenDevice(CDDrive& drive);
  ~HeldOpenDevice();
  HeldOpenDevice(const HeldOpenDevice&) = delete;
  HeldOpenDevice& operator=(const HeldOpenDevice&) = delete;

 private:
  CDDrive& drive_;
};

}  // namespace pelorin
