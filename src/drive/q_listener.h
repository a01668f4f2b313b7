// Whoever wants the Q sub-channel of the frames an extraction reads, taken with their audio so
// that finding pregaps, indexes and codes costs the drive no read of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelorin {

// The twelve bytes of one frame's Q, CONTROL/ADR to CRC, as the disc carries them.
inline constexpr std::size_t kQBytes = 12;

class QListener {
 public:
  virtual ~QListener() = default;
  // Called on the thread that reads, once for each frame a read delivered, in the frames' order.
  virtual void FrameQ(std::int32_t frame, std::span<const std::uint8_t, kQBytes> q) = 0;
};

// How the drive gives Q with its audio: not yet known, as READ CD's formatted Q (16 bytes a
// frame), as raw P-W (96 bytes, Q in bit 6 of each), or not at all.
enum class QWithAudio : std::uint8_t { Untried, FormattedQ, RawPw, Refused };

}  // namespace pelorin
