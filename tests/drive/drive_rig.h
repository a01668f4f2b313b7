// A drive object on a virtual drive, reached through the real pass-through transport: the
// virtual drive sits behind a letter of the platform drive table, and its command log shows
// every block the drive object sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive/cd_drive.h"
#include "emulator/drive/virtual_drive.h"
#include "transport/aspi_transport.h"
#include "transport/log_writer.h"

namespace pelorin::testing {

inline constexpr char kRigDriveLetter = 'D';

// Three audio tracks of a minute each: long enough for the read test at frame 1500.
std::shared_ptr<const emulator::DiscImage> AudioDisc();

std::shared_ptr<emulator::VirtualDrive> MakeDevice(std::shared_ptr<const emulator::DiscImage> disc,
                                                   emulator::DriveProfile profile = {},
                                                   emulator::FaultPlan faults = {},
                                                   std::shared_ptr<emulator::Clock> clock = nullptr);

class DriveRig {
 public:
  // Initialises the drive with logging on into log (when given), then forgets the commands
  // that initialisation sent.
  explicit DriveRig(std::shared_ptr<emulator::VirtualDrive> device, LogWriter* log = nullptr);
  ~DriveRig();
  DriveRig(const DriveRig&) = delete;
  DriveRig& operator=(const DriveRig&) = delete;

  CDDrive& Drive() { return drive_; }
  emulator::VirtualDrive& Device() { return *device_; }
  bool Initialized() const { return initialized_; }
  std::vector<emulator::LoggedCommand> Commands() const { return device_->Log().Entries(); }
  // The operation codes received since the last ForgetCommands, in order.
  std::vector<std::uint8_t> Opcodes() const;
  void ForgetCommands() { device_->Log().Clear(); }

 private:
  std::shared_ptr<emulator::VirtualDrive> device_;
  LogWriter unusedLog_;
  std::unique_ptr<AspiTransport> transport_;
  CDDrive drive_;
  bool initialized_ = false;
};

// The log text with every thread number replaced, so that runs on different threads compare.
std::string WithoutThreadIds(const std::string& text);
// The golden file's text (tests/data/drive/<name>).
std::string GoldenText(const std::string& name);

}  // namespace pelorin::testing
