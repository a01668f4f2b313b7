// The canonical 44-byte RIFF/WAVE header of 16-bit stereo PCM at 44100 Hz.
#pragma once

#include <array>
#include <cstdint>

namespace pelorin {

inline constexpr std::size_t kWavHeaderBytes = 44;

// The most audio one file can hold: the RIFF size counts the data and the 36 header bytes
// after it in 32 bits.
inline constexpr std::uint32_t kMaxWavDataBytes = UINT32_MAX - 36;

// Numbers little-endian whatever the host's byte order.
std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(std::uint32_t dataBytes);

}  // namespace pelorin
