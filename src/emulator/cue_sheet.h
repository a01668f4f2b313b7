// CUE sheets with raw BIN files: FILE (BINARY), TRACK (AUDIO, MODE1/2352), INDEX, PREGAP,
// POSTGAP and FLAGS (DCP, PRE, 4CH). Text fields such as TITLE, PERFORMER or REM are skipped.
#pragma once

#include <memory>
#include <string>

#include "emulator/disc_image.h"

namespace pelorin::emulator {

// Null with "sheet:line: reason" when the sheet or its BIN files cannot be used.
std::shared_ptr<const DiscImage> ParseCueSheet(const std::string& path, std::string& error);

}  // namespace pelorin::emulator
