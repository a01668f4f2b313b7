// The Q sub-channel of every frame a rip's passes read, as the drive handed it over with the
// audio: what the pregaps, indexes and codes are decided from, with no read of their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "drive/q_listener.h"
#include "ripper/disc/q_subchannel_decoder.h"

namespace pelorin::ripper {

class QTrail final : public QListener {
 public:
  // Frames from 0 to the lead-out are kept; the reads may stray past either end.
  explicit QTrail(std::int32_t leadOut);

  // A frame read more than once keeps the first Q whose CRC holds.
  void FrameQ(std::int32_t frame, std::span<const std::uint8_t, kQBytes> q) override;

  bool Seen(std::int32_t frame) const { return frame >= 0 && frame < Frames() && seen_[Index(frame)] != kUnseen; }
  // Whether every frame of [first, end) came with a read.
  bool SeenAll(std::int32_t first, std::int32_t end) const;
  // The frame's Q; nothing when it was not seen or its CRC fails.
  std::optional<QFrame> At(std::int32_t frame) const;

  std::int32_t Frames() const { return static_cast<std::int32_t>(seen_.size()); }
  std::int64_t SeenFrames() const { return seenFrames_; }
  std::int64_t DamagedFrames() const { return damagedFrames_; }

 private:
  static constexpr std::uint8_t kUnseen = 0;
  static constexpr std::uint8_t kDamaged = 1;
  static constexpr std::uint8_t kGood = 2;
  static std::size_t Index(std::int32_t frame) { return static_cast<std::size_t>(frame); }

  // A frame's position (ADR 1, nearly every frame), decoded once as it came: the pregaps and
  // codes are decided by walking the whole trail, and decoding it all again took as long as a
  // tenth of the disc's reading, after the last read.
  struct Position {
    std::uint8_t control = 0;
    std::uint8_t track = 0;
    std::uint8_t index = 0;
    std::int32_t relative = 0;
    std::int32_t absolute = 0;
  };

  std::vector<std::uint8_t> seen_;
  std::vector<std::array<std::uint8_t, kQBytes>> bytes_;
  std::vector<Position> positions_;  // of good ADR 1 frames
  std::int64_t seenFrames_ = 0;
  std::int64_t damagedFrames_ = 0;
};

}  // namespace pelorin::ripper
