// The .m3u playlist written beside a rip, as players read it: the files this rip put under
// their final names, in the rip's order, each with its length and "artist - title".
#pragma once

#include <string>
#include <string_view>

#include "ripper/disc/disc_tags.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

inline constexpr std::string_view kPlaylistName = "rip.m3u";

std::string PlaylistText(const RipSummary& summary, const DiscTags& tags);

}  // namespace pelorin::ripper
