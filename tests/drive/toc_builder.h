// Lays out a READ TOC reply the way a drive does, for tests that feed a TableOfContents.
#pragma once

#include <cstdint>
#include <vector>

#include "drive/byte_order.h"
#include "drive/table_of_contents.h"

namespace pelorin::test {

inline constexpr std::uint8_t kAudio = 0x00;
inline constexpr std::uint8_t kAudioCopyPermitted = 0x02;
inline constexpr std::uint8_t kData = 0x04;
inline constexpr std::uint8_t kDataCopyPermitted = 0x06;

struct TocTrack {
  std::int32_t start;
  std::uint8_t control = kAudio;
};

// Writes descriptor `position` (1-based) straight into the area.
inline void PutDescriptor(TableOfContents& toc, std::int32_t position, std::uint8_t trackNumber,
                          std::int32_t start, std::uint8_t control) {
  std::uint8_t* d = toc.GetReplyBuffer(false) + 4 + 8 * (position - 1);
  d[1] = static_cast<std::uint8_t>(0x10 | control);  // ADR 1: the Q channel encodes the position
  d[2] = trackNumber;
  const auto address = static_cast<std::uint32_t>(start);
  for (std::uint8_t n = 0; n < 4; ++n) {
    d[4 + n] = GetByte(address, static_cast<std::uint8_t>(3 - n));
  }
}

// Tracks numbered from `first`, then the lead-out descriptor (0xAA).
inline TableOfContents MakeToc(const std::vector<TocTrack>& tracks, std::int32_t leadOut, std::uint8_t first = 1,
                               std::uint8_t leadOutControl = kAudio) {
  TableOfContents toc;
  std::uint8_t* area = toc.GetReplyBuffer(true);
  const auto last = static_cast<std::uint8_t>(first + tracks.size() - 1);
  const auto length = static_cast<std::uint16_t>(2 + 8 * (tracks.size() + 1));
  area[0] = static_cast<std::uint8_t>(length >> 8);
  area[1] = static_cast<std::uint8_t>(length);
  area[2] = first;
  area[3] = last;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    PutDescriptor(toc, static_cast<std::int32_t>(i + 1), static_cast<std::uint8_t>(first + i), tracks[i].start,
                  tracks[i].control);
  }
  PutDescriptor(toc, static_cast<std::int32_t>(tracks.size() + 1), 0xAA, leadOut, leadOutControl);
  return toc;
}

}  // namespace pelorin::test
