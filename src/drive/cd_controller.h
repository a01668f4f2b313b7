// The drive manager: it creates the one transport the platform calls for, finds the CD-ROM
// drive letters A to Z once, and keeps a drive object for every drive that answered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "drive/cd_drive.h"
#include "transport/aspi_transport.h"
#include "transport/platform_probe.h"

namespace pelorin {

class LogWriter;

class CDController {
 public:
  CDController() = default;
  // Drops the transport, then the drives; sends nothing.
  ~CDController();
  CDController(const CDController&) = delete;
  CDController& operator=(const CDController&) = delete;

  // Builds the transport and the drive list; true also when no drive was found. The list is
  // final afterwards, and a second call changes nothing and answers as the first did.
  bool Initialize(LogWriter* log);
  void EnableLogging(std::uint32_t flag);
  std::int16_t GetDriveCount() const;
  // Null outside 0 ... count - 1. A drive stays valid until the manager is destroyed.
  CDDrive* GetDrive(std::int16_t index) const;
  // Whether the letter 'A' + index names a CD-ROM drive; false for an index past 'Z'.
  bool IsCDDrive(std::int16_t index) const;

 private:
  bool InitializeBus();
  bool InitializeDrives();
  void WriteLog(const std::string& line) const;

  std::unique_ptr<AspiTransport> transport_;
  std::vector<std::unique_ptr<CDDrive>> drives_;
  PlatformProbe probe_;
  std::uint32_t initialised_ = 0;
  LogWriter* log_ = nullptr;
  std::uint32_t logging_ = 0;
};

}  // namespace pelorin
