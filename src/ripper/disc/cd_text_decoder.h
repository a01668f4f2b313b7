// CD-Text as READ TOC format 5 returns it: a 4-byte header and packs of 18 bytes. Only block 0
// in single-byte characters is read (ISO 8859-1, the texts kept as those bytes); packs whose CRC
// does not match are skipped, so a damaged lead-in loses texts, never invents them.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace pelorin::ripper {

struct CdTextEntry {
  std::string title;
  std::string performer;
  std::string songwriter;
};

struct CdText {
  std::map<int, CdTextEntry> entries;  // 0 the disc, 1 to 99 its tracks

  const CdTextEntry* Of(int track) const {
    const auto found = entries.find(track);
    return found == entries.end() ? nullptr : &found->second;
  }
};

CdText DecodeCdText(std::span<const std::uint8_t> answer);

}  // namespace pelorin::ripper
