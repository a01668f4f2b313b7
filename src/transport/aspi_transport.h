// The root of the transports: the interface every drive talks to, the shared mode-page
// operations, and the ASPI library's own versions of the device operations.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/sync.h"
#include "transport/aspi_request_blocks.h"
#include "transport/device_address.h"

namespace pelorin {

class LogWriter;

// The time-out that every drive command and the shared mode operations pass, in seconds.
inline constexpr std::uint32_t kCommandTimeoutSeconds = 30;
// SenseBytes: the part of fixed-format sense data that callers get back.
inline constexpr std::size_t kSenseBytes = 14;
inline constexpr std::size_t kCommandBlockBytes = 16;

// Wait for a command of the given time-out, in milliseconds; a time-out too long to express
// saturates instead of wrapping round to a short wait.
std::uint32_t WaitMilliseconds(std::uint32_t timeoutSeconds);

class AspiTransport {
 public:
  AspiTransport();
  virtual ~AspiTransport();
  AspiTransport(const AspiTransport&) = delete;
  AspiTransport& operator=(const AspiTransport&) = delete;

  // The order of these declarations is the order of the table of operations; keep it.
  virtual bool InitializeBus(LogWriter* log);
  virtual bool SetDriveParameters(char letter, DeviceAddress* drive);
  virtual bool ModeSense(DeviceAddress* drive, std::uint8_t pageCode, std::uint8_t* page, std::uint8_t pageLength,
                         std::uint8_t* pageLengthOut, std::uint8_t* sense);
  virtual bool ModeSelectPageFormat(DeviceAddress* drive, std::uint8_t pageCode, const std::uint8_t* data,
                                    std::uint8_t dataLength, std::uint8_t* sense);
  virtual bool ModeSelect(DeviceAddress* drive, const std::uint8_t* data, std::uint8_t dataLength,
                          std::uint8_t* sense);
  virtual bool ResetDevice(DeviceAddress* drive, std::uint32_t timeoutSeconds);
  virtual bool OpenDevice(DeviceAddress* drive);
  virtual void CloseDevice(DeviceAddress* drive);
  // True exactly when the command ended with GOOD status. Sense, when a buffer is given, gets
  // kSenseBytes bytes once the command has run.
  virtual bool ExecuteCommand(const std::uint8_t* cdb, DeviceAddress* drive, std::uint8_t cdbLength, void* data,
                              std::uint32_t dataLength, std::uint32_t dataOut, std::uint8_t* sense,
                              std::uint32_t timeoutSeconds);
  virtual void ClearCommandBlock(std::uint8_t* cdb);

 protected:
  // Both mode selects, which differ only in the PF bit of the command block.
  bool SendModeSelect(DeviceAddress* drive, std::uint8_t pageFormatBit, const std::uint8_t* data,
                      std::uint8_t dataLength, std::uint8_t* sense);
  void WriteLog(const std::string& line) const;

  std::uint32_t initialised_ = 0;
  LogWriter* log_ = nullptr;
  platform::RecursiveLock lock_;

 private:
  bool ProbeAddress(char letter, std::uint8_t adapter, std::uint8_t target, std::uint8_t lun);
  void WaitForAbandonedRequest(platform::ManualResetEvent& done);

  aspi::GetSupportInfoEntry getSupportInfo_ = nullptr;
  aspi::SendCommandEntry sendCommand_ = nullptr;
  platform::DynamicLibrary library_;
  std::uint16_t hostAdapterCount_ = 0;
  // Used only under lock_, one command at a time.
  aspi::SrbExecScsiCmd execRequest_{};
};

}  // namespace pelorin
