#include "emulator/disc/subcode_crc.h"

#include <array>

namespace pelorin::emulator {
namespace {

// The remainder of each byte value shifted through the polynomial, so that a frame's Q costs ten
// lookups: the drive makes a Q for every frame it reads with the sub-channel.
constexpr std::array<std::uint16_t, 256> MakeRemainders() {
  std::array<std::uint16_t, 256> remainders{};
  for (std::size_t value = 0; value < remainders.size(); ++value) {
    auto remainder = static_cast<std::uint16_t>(value << 8);
    for (int bit = 0; bit < 8; ++bit) {
      remainder = (remainder & 0x8000) != 0 ? static_cast<std::uint16_t>(remainder << 1 ^ 0x1021)
                                            : static_cast<std::uint16_t>(remainder << 1);
    }
    remainders[value] = remainder;
  }
  return remainders;
}

constexpr std::array<std::uint16_t, 256> kRemainders = MakeRemainders();

}  // namespace

std::uint16_t SubcodeCrc(const std::uint8_t* bytes, std::size_t length) {
  std::uint16_t remainder = 0;
  for (std::size_t i = 0; i < length; ++i) {
    remainder = static_cast<std::uint16_t>(remainder << 8 ^ kRemainders[(remainder >> 8 ^ bytes[i]) & 0xFF]);
  }
  return static_cast<std::uint16_t>(~remainder);
}

}  // namespace pelorin::emulator
