// Which read offset a rip corrects by, and whether the drive overreads: --offset when given
// (which the rip then remembers for the drive's model), else the one remembered for the model,
// else 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/offset/remembered_offsets.h"
#include "ripper/rip_plan.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::cli {

// The open drive's model: its INQUIRY vendor and product without their padding.
ripper::DriveModel OpenDriveModel(CPelorinCtrl& control);

// The offsets remembered on this computer; none, with the reason written as a warning, when the
// file is missing from the environment, cannot be read or is malformed.
ripper::DriveOffsets RememberedOffsets();

// Saves the model's offset; a file that cannot be written is a warning, never a failure.
// The file's path when saved.
std::optional<std::string> RememberOffset(const ripper::DriveModel& model, std::int32_t offset);

struct OffsetChoice {
  std::int32_t offset = 0;
  std::string source;  // "--offset", "remembered for this drive model", "none"
};
OffsetChoice ChooseOffset(CPelorinCtrl& control, const std::optional<std::int32_t>& given);

// The request with its offset, and whether the drive overreads: asked of the drive with one read,
// only when a file of the rip would be read differently either way.
ripper::RipRequest WithOffset(CPelorinCtrl& control, const ripper::DiscLayout& disc, ripper::RipRequest request,
                              std::int32_t offset);

}  // namespace pelorin::cli
