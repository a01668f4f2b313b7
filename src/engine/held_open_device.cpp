#include "engine/held_open_device.h"

#include "drive/cd_drive.h"
#include "transport/aspi_transport.h"

namespace pelorin {

HeldOpenDevice::HeldOpenDevice(CDDrive& drive) : drive_(drive) {
  if (AspiTransport* transport = drive_.Transport()) transport->OpenDevice(drive_.Address());
  drive_.Address()->HeldOpen = 1;
}

HeldOpenDevice::~HeldOpenDevice() {
  if (AspiTransport* transport = drive_.Transport()) transport->CloseDevice(drive_.Address());
  drive_.Address()->HeldOpen = 0;
}

}  // namespace pelorin
