// The transport over the system's SCSI pass-through: one device handle per drive letter and
// one pass-through call per command. It needs no adapter address; the handle routes the command.
#pragma once

#include <cstdint>

#include "transport/aspi_transport.h"
#include "transport/platform_probe.h"

namespace pelorin {

class PassThroughTransport : public AspiTransport {
 public:
  // Takes the device access from the running system's class, as its probe finds it.
  PassThroughTransport();
  // Takes the device access that the given class would get. For builds where no Windows
  // version can be asked: the native build passes OsClass::Windows2000 (read and write).
  explicit PassThroughTransport(OsClass accessClass);
  ~PassThroughTransport() override;

  bool InitializeBus(LogWriter* log) override;
  bool SetDriveParameters(char letter, DeviceAddress* drive) override;
  bool ResetDevice(DeviceAddress* drive, std::uint32_t timeoutSeconds) override;
  bool OpenDevice(DeviceAddress* drive) override;
  void CloseDevice(DeviceAddress* drive) override;
  bool ExecuteCommand(const std::uint8_t* cdb, DeviceAddress* drive, std::uint8_t cdbLength, void* data,
                      std::uint32_t dataLength, std::uint32_t dataOut, std::uint8_t* sense,
                      std::uint32_t timeoutSeconds) override;

  // The access and share masks that InitializeBus chose; 0 before it.
  std::uint32_t DesiredAccess() const { return desiredAccess_; }
  std::uint32_t ShareMode() const { return shareMode_; }

 private:
  const OsClass accessClass_;
  std::uint32_t desiredAccess_ = 0;
  std::uint32_t shareMode_ = 0;
};

}  // namespace pelorin
