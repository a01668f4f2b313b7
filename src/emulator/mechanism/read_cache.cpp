#include "emulator/mechanism/read_cache.h"

#include <algorithm>

namespace pelorin::emulator {

std::optional<MediaPass> ReadCache::Holds(const std::shared_ptr<const DiscImage>& disc, std::int32_t first,
                                          std::int32_t end) const {
  const bool sameDisc = !disc_.owner_before(disc) && !disc.owner_before(disc_);
  if (!sameDisc || first < first_ || end > end_) return std::nullopt;
  return pass_;
}

std::int32_t ReadCache::Fill(const std::shared_ptr<const DiscImage>& disc, std::int32_t first, std::int32_t end,
                     std::int32_t readAheadEnd, std::uint16_t capacity, MediaPass pass) {
  disc_ = disc;
  first_ = std::max(first, end - static_cast<std::int32_t>(capacity));
  end_ = static_cast<std::int32_t>(
      std::max<std::int64_t>(end, std::min<std::int64_t>(readAheadEnd, static_cast<std::int64_t>(first_) + capacity)));
  pass_ = pass;
  return end_;
}

}  // namespace pelorin::emulator
