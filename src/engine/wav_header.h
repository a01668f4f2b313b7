// The canonical 44-byte RIFF/WAVE header of 16-bit stereo PCM at 44100 Hz.
#pragma once

#include <array>
#include <cstdint>

namespace pelorin {

inline constexpr std::size_t kWavHeaderBytes = 44;

// Numbers little-endian whatever the host's byte order. A data size beyond 4 GiB - 36 cannot
// be expressed; no CD comes near it.
std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(std::uint32_t dataBytes);

}  // namespace pelorin
