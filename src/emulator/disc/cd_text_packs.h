// CD-Text as the lead-in of a disc carries it and READ TOC format 5 returns it: one block, in
// English and ISO 8859-1, of title, performer and songwriter packs for the disc and each track,
// closed by the three packs of size information that decoders read first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/disc/disc_image.h"

namespace pelorin::emulator {

inline constexpr std::size_t kCdTextPackBytes = 18;

// True when every character of the UTF-8 text is a printable one of ISO 8859-1.
bool CdTextCanCarry(std::string_view text);

// Empty when the texts fit one block; otherwise why not. The texts must be ones that
// CdTextCanCarry.
std::string CdTextTooLarge(const TextFields& disc, const std::vector<Track>& tracks);

// The packs, 18 bytes each; none when neither the disc nor any track has a text.
std::vector<std::uint8_t> CdTextPacks(const TextFields& disc, const std::vector<Track>& tracks);

}  // namespace pelorin::emulator
