// The picture of a rip, beside its log: one HTML page that needs nothing else to be read, no
// file, font, address or script, so that it opens the same in any browser, offline, years later,
// and prints. It draws the disc as a strip of its tracks and pregaps to scale, and on it each
// file's verdict, where the drive slipped and where it failed, what was read again and what
// stayed unresolved; then each file's lines, the same as the log's (FileFacts). Every shape
// carries a pattern or a mark as well as a colour, and the words beside it, so that a page
// printed in black and white says the same.
#pragma once

#include <filesystem>
#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_tags.h"
#include "ripper/record/rip_log.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

// Beside the log, under its name with .html in place of its extension: rip.log, rip.html.
std::filesystem::path PicturePathBeside(const std::filesystem::path& log);

// The page; every text that came from outside the program (titles, names, paths) is escaped.
// `header` is the log's, dated, so that both say the same time.
std::string RipPictureText(const RipSummary& summary, const DiscLayout& disc, const DiscTags& tags,
                           const RipLogHeader& header);

}  // namespace pelorin::ripper
