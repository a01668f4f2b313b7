// The Q sub-channel of one frame, as READ CD returns it formatted (12 bytes, CRC included):
// where the frame lies (ADR 1), the disc's catalogue number (ADR 2) or the track's ISRC (ADR 3).
// A damaged disc returns frames whose CRC does not match; they say nothing to be trusted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pelorin::ripper {

inline constexpr std::size_t kQFrameBytes = 12;
inline constexpr int kLeadOutTrack = 0xAA;

struct QFrame {
  int control = 0;            // the track's flags: 1 pre-emphasis, 2 copy permitted, 8 four channels
  int adr = 0;
  // ADR 1
  int track = 0;              // 1 to 99, or kLeadOutTrack
  int index = 0;              // 0 (pregap) to 99
  std::int32_t relative = 0;  // frames of the track's time (counting down in a pregap)
  std::int32_t absolute = 0;  // frames of the disc's time: the LBA plus 150
  // ADR 2 and 3
  std::string catalog;        // 13 digits
  std::string isrc;           // 12 characters
};

// CRC-16 over x^16 + x^12 + x^5 + 1 from 0, as the sub-channel and CD-Text packs carry it
// inverted.
std::uint16_t SubchannelCrc(std::span<const std::uint8_t> bytes);

// Nothing when the CRC does not match, the ADR is none of 1 to 3, or a field is no valid BCD.
std::optional<QFrame> DecodeQ(std::span<const std::uint8_t> bytes);

}  // namespace pelorin::ripper
