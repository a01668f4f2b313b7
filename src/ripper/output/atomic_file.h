// Small text files beside a rip (the cue sheet, the log, the playlist, drives.conf), written so
// that no reader ever finds half of one: the text goes to a new temporary file of its own
// (temporary_names.h), is flushed to the disk, and only then takes the final name.
#pragma once

#include <filesystem>
#include <string_view>

#include "ripper/result.h"

namespace pelorin::ripper {

// The path written, or why it could not be; on failure the final name is as it was and no
// temporary is left. A final name that is a link, a folder or anything but a regular file is
// refused, never written through.
Result<std::filesystem::path> WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace pelorin::ripper
