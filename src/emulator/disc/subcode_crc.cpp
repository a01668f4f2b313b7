#include "emulator/disc/subcode_crc.h"

namespace pelorin::emulator {

std::uint16_t SubcodeCrc(const std::uint8_t* bytes, std::size_t length) {
  std::uint16_t remainder = 0;
  for (std::size_t i = 0; i < length; ++i) {
    remainder ^= static_cast<std::uint16_t>(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      remainder = (remainder & 0x8000) != 0 ? static_cast<std::uint16_t>(remainder << 1 ^ 0x1021)
                                            : static_cast<std::uint16_t>(remainder << 1);
    }
  }
  return static_cast<std::uint16_t>(~remainder);
}

}  // namespace pelorin::emulator
