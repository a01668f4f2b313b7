// What a disc says about itself beyond its layout: the media catalogue number, the ISRC of each
// track and the texts that CD-Text carries. Sheets and description files bring them in; the Q
// sub-channel, READ SUB-CHANNEL and READ TOC give them out.
#pragma once

#include <string>
#include <string_view>

namespace pelorin::emulator {

// The texts of the disc or of one of its tracks, in UTF-8; an empty one is not on the disc.
struct TextFields {
  std::string title = {};
  std::string performer = {};
  std::string songwriter = {};
};

struct DiscMetadata {
  std::string catalog = {};  // media catalogue number, or empty
  TextFields text = {};
};

// Thirteen decimal digits: what a Q frame of mode 2 carries.
bool IsCatalogNumber(std::string_view text);
// Five capital letters or digits, then seven digits (country, owner, year, serial): a Q frame of
// mode 3 has six bits for each of the first five and a decimal digit for each of the rest.
bool IsIsrc(std::string_view text);

}  // namespace pelorin::emulator
