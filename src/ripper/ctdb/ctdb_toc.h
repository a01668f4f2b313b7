// How the CUETools database names a disc: its table of contents as text (the look-up's `toc`, and
// what each of its entries carries) and the identifier made from the audio tracks alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ripper/disc/disc_layout.h"

namespace pelorin::ripper::ctdb {

struct CtdbToc {
  // Every track's start frame, a data track's after a '-', then the lead-out: "0:15023:...:190245".
  std::string text;
  // SHA-1 of the audio tracks' starts after the first and the audio's end, each from the first
  // audio track's start, as eight upper-case hexadecimal digits, padded with '0' to 100 entries.
  std::string id;
  std::int32_t audioStart = 0;  // the first audio track's start frame
  std::int32_t audioEnd = 0;    // the frame after the last audio track
  struct Track {
    int number = 0;
    std::int32_t start = 0;
  };
  std::vector<Track> audioTracks;  // those the identifier names, in order: an entry's trackcrcs are theirs
};

// Nothing for a disc without audio or with addresses no disc has.
std::optional<CtdbToc> CtdbTocOf(const DiscLayout& disc);

}  // namespace pelorin::ripper::ctdb
