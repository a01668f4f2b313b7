/*
 * Tracks one run of frames from the last media read as numbers only, with no audio bytes. Fill
 * replaces the run, Reached and StopAt extend it, and first_ <= end_ <= target_ is what the clamps
 * rely on.
 */
#include "emulator/mechanism/read_cache.h"

#include <algorithm>

namespace pelorin::emulator {

bool ReadCache::SameDisc(const std::shared_ptr<const DiscImage>& disc) const {
  // Compares ownership, not addresses, so a new image at a reused address does not match.
  return !disc_.owner_before(disc) && !disc.owner_before(disc_);
}

std::optional<MediaPass> ReadCache::Holds(const std::shared_ptr<const DiscImage>& disc, std::int32_t first,
                                          std::int32_t end) const {
  if (!SameDisc(disc) || first < first_ || end > end_) return std::nullopt;
  return pass_;
}

bool ReadCache::Covers(const std::shared_ptr<const DiscImage>& disc, std::int32_t first, std::int32_t end) const {
  return SameDisc(disc) && first >= first_ && end <= target_;
}

void ReadCache::Fill(const std::shared_ptr<const DiscImage>& disc, std::int32_t first, std::int32_t end,
                     std::int32_t readAheadEnd, std::uint16_t capacity, MediaPass pass, Clock::TimePoint now) {
  disc_ = disc;
  // Filling [100, 130) with capacity 50 holds all 30 frames and aims for 150; with capacity 20 it
  // keeps [110, 130) and reads no further.
  first_ = std::max(first, end - static_cast<std::int32_t>(capacity));
  end_ = end;
  target_ = static_cast<std::int32_t>(
      std::max<std::int64_t>(end, std::min<std::int64_t>(readAheadEnd, static_cast<std::int64_t>(first_) + capacity)));
  since_ = now;
  pass_ = pass;
}

void ReadCache::Reached(std::int32_t frame, Clock::TimePoint at) {
  end_ = std::clamp(frame, end_, target_);
  since_ = at;
}

void ReadCache::StopAt(std::int32_t frame) {
  end_ = std::clamp(frame, end_, target_);
  target_ = end_;
}

}  // namespace pelorin::emulator
