#include "ripper/accurate_rip.h"

#include <algorithm>
#include <cstring>

namespace pelorin::ripper {

AccurateRip::AccurateRip(std::uint32_t trackSamples, bool firstTrackOfDisc, bool lastTrackOfDisc)
    : firstCounted_(firstTrackOfDisc ? kAccurateRipFirstCounted : 1),
      lastCounted_(!lastTrackOfDisc                         ? trackSamples
                   : trackSamples > kAccurateRipTailSkipped ? trackSamples - kAccurateRipTailSkipped
                                                            : 0) {}

void AccurateRip::AddSamples(const std::uint8_t* bytes, std::size_t count) {
  const std::uint64_t first = index_ + 1;
  index_ += count;
  // The window is cut out once per piece, so the loop is the sum and nothing else.
  const std::uint64_t from = std::max<std::uint64_t>(first, firstCounted_);
  const std::uint64_t to = std::min<std::uint64_t>(index_, lastCounted_);
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  for (std::uint64_t i = from; i <= to; ++i) {
    const std::uint8_t* sample = bytes + (i - first) * 4;
    const std::uint32_t v = std::uint32_t{sample[0]} | std::uint32_t{sample[1]} << 8 |
                            std::uint32_t{sample[2]} << 16 | std::uint32_t{sample[3]} << 24;
    // The window ends at a 32-bit number, so the cast keeps the index whole.
    const std::uint64_t product = std::uint64_t{v} * static_cast<std::uint32_t>(i);
    low += static_cast<std::uint32_t>(product);
    high += static_cast<std::uint32_t>(product >> 32);
  }
  v1_ += low;
  v2_ += low + high;
}

void AccurateRip::Add(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (partialBytes_ != 0) {
    const std::size_t take = std::min(partial_.size() - partialBytes_, bytes.size());
    std::memcpy(partial_.data() + partialBytes_, bytes.data(), take);
    partialBytes_ += take;
    bytes = bytes.subspan(take);
    if (partialBytes_ < partial_.size()) return;
    AddSamples(partial_.data(), 1);
    partialBytes_ = 0;
  }
  const std::size_t whole = bytes.size() / partial_.size();
  AddSamples(bytes.data(), whole);
  partialBytes_ = bytes.size() - whole * partial_.size();
  if (partialBytes_ != 0) std::memcpy(partial_.data(), bytes.data() + whole * partial_.size(), partialBytes_);
}

}  // namespace pelorin::ripper
