// Small text files beside a rip (the cue sheet, the log), written so that no reader ever finds
// half of one: the text goes to the marked name first and is renamed over the final name only
// once all of it is written.
#pragma once

#include <filesystem>
#include <string_view>

#include "ripper/result.h"

namespace pelorin::ripper {

// The path written, or why it could not be; on failure the final name is as it was. The text is
// written under `temporary` first, the path's marked name unless given.
Result<std::filesystem::path> WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                                  const std::filesystem::path& temporary = {});

}  // namespace pelorin::ripper
