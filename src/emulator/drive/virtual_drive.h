// A virtual MMC drive behind the platform's device seam: it answers command blocks as a real
// drive does, from a disc image, a drive profile and a fault plan, and logs every block.
//
//   auto disc = emulator::DiscImage::Synthetic({.tracks = {{.frames = 4500}, {.frames = 3000}}});
//   auto drive = std::make_shared<emulator::VirtualDrive>(disc);
//   platform::DriveTable::AttachVirtualDevice('V', drive);
#pragma once

#include <memory>
#include <mutex>

#include "emulator/disc/disc_image.h"
#include "emulator/faults/fault_plan.h"
#include "emulator/mechanism/clock.h"
#include "emulator/profile/drive_profile.h"
#include "emulator/scsi/command_log.h"
#include "platform/scsi_device.h"

namespace pelorin::emulator {

struct DriveState;

class VirtualDrive final : public platform::ScsiDevice {
 public:
  // A null disc is an empty drive. Without a clock the drive runs on the steady clock.
  explicit VirtualDrive(std::shared_ptr<const DiscImage> disc, DriveProfile profile = {}, FaultPlan faults = {},
                        std::shared_ptr<Clock> clock = nullptr);
  ~VirtualDrive() override;

  void Execute(platform::ScsiExchange& exchange) override;

  CommandLog& Log() { return log_; }
  const CommandLog& Log() const { return log_; }

  // What a person does at the tray: swap the disc (null takes it out), open or close it.
  void ChangeDisc(std::shared_ptr<const DiscImage> disc);
  void SetTrayOpen(bool open);
  bool TrayOpen() const;
  // The block length READ(10) works with, as the last MODE SELECT left it (2048 at power-on).
  std::uint32_t BlockLength() const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<DriveState> state_;
  CommandLog log_;
};

}  // namespace pelorin::emulator
