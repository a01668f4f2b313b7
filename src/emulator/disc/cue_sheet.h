// CUE sheets with raw BIN files: FILE (BINARY), TRACK (AUDIO, MODE1/2352), INDEX, PREGAP,
// POSTGAP and FLAGS (DCP, PRE, 4CH), with what the disc says about itself: CATALOG, ISRC, and
// TITLE, PERFORMER and SONGWRITER for its CD-Text. REM and the other text commands are skipped.
#pragma once

#include <memory>
#include <string>

#include "emulator/disc/disc_image.h"

namespace pelorin::emulator {

// Null with "sheet:line: reason" when the sheet or its BIN files cannot be used.
std::shared_ptr<const DiscImage> ParseCueSheet(const std::string& path, std::string& error);

}  // namespace pelorin::emulator
