// Which read offset a rip corrects by, and whether the drive overreads: the offset given for the
// rip (which it then remembers for the drive's model), else the one remembered for the model,
// else 0. Problems with the remembered offsets' file are warnings, never failures: a rip does
// not stop for a file beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/offset/read_window.h"
#include "ripper/offset/remembered_offsets.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

using Warn = std::function<void(const std::string&)>;

// The open drive's model: its INQUIRY vendor and product without their padding.
DriveModel OpenDriveModel(CPelorinCtrl& control);

// The offsets remembered on this computer; none, with the reason warned of, when the file is
// missing from the environment, cannot be read or is malformed.
DriveOffsets RememberedOffsets(const Warn& warn);

// Saves the model's offset; a file that cannot be written is a warning. The file's path when saved.
std::optional<std::string> RememberOffset(const DriveModel& model, std::int32_t offset, const Warn& warn);

// The offset given, else the one remembered for the open drive's model, else none.
ReadOffsetChoice ChooseOffset(CPelorinCtrl& control, const std::optional<std::int32_t>& given, const Warn& warn);

}  // namespace pelorin::ripper
