// The disc's table of contents as a rip log records it: the tracks the sheet may leave out (a
// data session, tracks not ripped) and the lead-out, which the disc's identifiers need.
#pragma once

#include <optional>
#include <string_view>

#include "ripper/disc/disc_layout.h"

namespace pelorin::ripper {

// Nothing when the text holds no whole table (no log, or one cut before its lead-out).
std::optional<DiscLayout> TocOfRipLog(std::string_view log);

}  // namespace pelorin::ripper
