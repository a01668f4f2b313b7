#include "ripper/disc/q_subchannel_decoder.h"

#include <array>

#include "cd/frame_sizes.h"

namespace pelorin::ripper {
namespace {


std::optional<int> Bcd(std::uint8_t byte) {
  const int high = byte >> 4;
  const int low = byte & 0x0F;
  if (high > 9 || low > 9) return std::nullopt;
  return high * 10 + low;
}

// MM:SS:FF in BCD, as frames.
std::optional<std::int32_t> Time(std::span<const std::uint8_t> bytes) {
  const auto m = Bcd(bytes[0]);
  const auto s = Bcd(bytes[1]);
  const auto f = Bcd(bytes[2]);
  if (!m || !s || !f || *s > 59 || *f >= kFramesPerSecond) return std::nullopt;
  return (*m * 60 + *s) * kFramesPerSecond + *f;
}

// The 4-bit digit at nibble `n` of bytes 1 to 9.
int Nibble(std::span<const std::uint8_t> bytes, int n) {
  const std::uint8_t byte = bytes[1 + static_cast<std::size_t>(n / 2)];
  return n % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

}  // namespace

std::uint16_t SubchannelCrc(std::span<const std::uint8_t> bytes) {
  // A byte at a time from a table: the copy pass checks the Q of every frame it reads, and bit
  // by bit that was a tenth of a one-pass rip.
  static constexpr auto kTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      auto crc = static_cast<std::uint16_t>(byte << 8);
      for (int bit = 0; bit < 8; ++bit) {
        crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
      }
      table[byte] = crc;
    }
    return table;
  }();
  std::uint16_t crc = 0;
  for (const std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[static_cast<std::uint8_t>((crc >> 8) ^ byte)]);
  }
  return crc;
}

std::optional<QFrame> DecodeQ(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kQFrameBytes) return std::nullopt;
  const std::uint16_t stored = static_cast<std::uint16_t>(bytes[10] << 8 | bytes[11]);
  if (static_cast<std::uint16_t>(~SubchannelCrc(bytes.first(10))) != stored) return std::nullopt;
  QFrame q;
  q.control = bytes[0] >> 4;
  q.adr = bytes[0] & 0x0F;
  if (q.adr == 1) {
    const auto index = Bcd(bytes[2]);
    const auto relative = Time(bytes.subspan(3, 3));
    const auto absolute = Time(bytes.subspan(7, 3));
    if (!index || !relative || !absolute || bytes[6] != 0) return std::nullopt;
    if (bytes[1] == kLeadOutTrack) {
      q.track = kLeadOutTrack;
    } else {
      const auto track = Bcd(bytes[1]);
      if (!track || *track < 1) return std::nullopt;
      q.track = *track;
    }
    q.index = *index;
    q.relative = *relative;
    q.absolute = *absolute;
    return q;
  }
  if (q.adr == 2) {
    for (int n = 0; n < 13; ++n) {
      const int digit = Nibble(bytes, n);
      if (digit > 9) return std::nullopt;
      q.catalog += static_cast<char>('0' + digit);
    }
    return q;
  }
  if (q.adr == 3) {
    // Five characters of six bits from byte 1's top bit on: '0' is 0, 'A' is 17.
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[1]) << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 |
                               static_cast<std::uint32_t>(bytes[3]) << 8 | bytes[4];
    for (int c = 0; c < 5; ++c) {
      const auto value = static_cast<int>((bits >> (26 - 6 * c)) & 0x3F);
      if (!(value <= 9 || (value >= 17 && value <= 42))) return std::nullopt;
      q.isrc += static_cast<char>('0' + value);
    }
    // Seven BCD digits from byte 5 on.
    for (int n = 8; n < 15; ++n) {
      const int digit = Nibble(bytes, n);
      if (digit > 9) return std::nullopt;
      q.isrc += static_cast<char>('0' + digit);
    }
    return q;
  }
  return std::nullopt;
}

}  // namespace pelorin::ripper
