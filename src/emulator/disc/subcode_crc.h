// The check word of a Q sub-channel frame and of a CD-Text pack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pelorin::emulator {

// The remainder of the bytes under x^16 + x^12 + x^5 + 1, inverted as discs record it; it goes
// after them most significant byte first.
std::uint16_t SubcodeCrc(const std::uint8_t* bytes, std::size_t length);

}  // namespace pelorin::emulator
