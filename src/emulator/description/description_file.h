// A virtual drive description file (JSON): the disc, the drive profile and the fault plan, as a
// host developer writes them by hand. The format is described in docs/virtual-drive.md.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "emulator/disc/disc_image.h"
#include "emulator/faults/fault_plan.h"
#include "emulator/profile/drive_profile.h"

namespace pelorin::emulator {

struct DriveDescription {
  std::shared_ptr<const DiscImage> disc;
  DriveProfile profile;
  FaultPlan faults;
};

// Nothing, with "file: where: reason", when the file cannot be used. Paths inside it are taken
// relative to the file's own folder.
std::optional<DriveDescription> LoadDescriptionFile(const std::string& path, std::string& error);

}  // namespace pelorin::emulator
