// The .m3u playlist written beside a rip, as players read it: the files this rip put under
// their final names, in the rip's order, each with its length and "artist - title", and its
// path from the playlist's folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ripper/disc/disc_tags.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

// `folder`: where the playlist lies; empty names each file by its name in the rip's folder.
std::string PlaylistText(const RipSummary& summary, const DiscTags& tags, const std::filesystem::path& folder = {});

}  // namespace pelorin::ripper
