#include "ripper/disc/q_trail.h"

#include <algorithm>

namespace pelorin::ripper {

QTrail::QTrail(std::int32_t leadOut)
    : seen_(static_cast<std::size_t>(std::max(leadOut, 0)), kUnseen), bytes_(seen_.size()), positions_(seen_.size()) {}

void QTrail::FrameQ(std::int32_t frame, std::span<const std::uint8_t, kQBytes> q) {
  if (frame < 0 || frame >= Frames()) return;
  std::uint8_t& state = seen_[Index(frame)];
  if (state == kGood) return;
  const std::optional<QFrame> decoded = DecodeQ(q);
  const bool good = decoded.has_value();
  if (good && decoded->adr == 1) {
    positions_[Index(frame)] = {.control = static_cast<std::uint8_t>(decoded->control),
                                .track = static_cast<std::uint8_t>(decoded->track),
                                .index = static_cast<std::uint8_t>(decoded->index),
                                .relative = decoded->relative,
                                .absolute = decoded->absolute};
  }
  if (state == kUnseen) {
    ++seenFrames_;
    damagedFrames_ += good ? 0 : 1;
  } else if (good) {
    --damagedFrames_;
  }
  state = good ? kGood : kDamaged;
  std::copy(q.begin(), q.end(), bytes_[Index(frame)].begin());
}

bool QTrail::SeenAll(std::int32_t first, std::int32_t end) const {
  if (first < 0 || end > Frames()) return false;
  return std::none_of(seen_.begin() + first, seen_.begin() + end, [](std::uint8_t s) { return s == kUnseen; });
}

std::optional<QFrame> QTrail::At(std::int32_t frame) const {
  if (frame < 0 || frame >= Frames() || seen_[Index(frame)] != kGood) return std::nullopt;
  const std::array<std::uint8_t, kQBytes>& bytes = bytes_[Index(frame)];
  if ((bytes[0] & 0x0F) != 1) return DecodeQ(bytes);
  const Position& position = positions_[Index(frame)];
  QFrame q;
  q.control = position.control;
  q.adr = 1;
  q.track = position.track;
  q.index = position.index;
  q.relative = position.relative;
  q.absolute = position.absolute;
  return q;
}

}  // namespace pelorin::ripper
