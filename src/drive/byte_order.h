// Big-endian field access for command blocks and drive replies, which carry every multi-byte
// field most significant byte first whatever the host's byte order.
#pragma once

#include <cstdint>

namespace pelorin {

// Byte n of value, n = 0 the least significant. Builders walk n = 3, 2, 1, 0 to lay a field out
// big-endian; an n past the top byte yields 0 instead of an undefined shift.
constexpr std::uint8_t GetByte(std::uint32_t value, std::uint8_t n) {
  if (n > 3) {
    return 0;
  }
  return static_cast<std::uint8_t>(value >> (8u * n));
}

// bytes must hold at least two bytes.
constexpr std::uint16_t ReadBigEndian16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// bytes must hold at least four bytes.
constexpr std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
         (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

}  // namespace pelorin
