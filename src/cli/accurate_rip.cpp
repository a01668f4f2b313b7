/*
 * Sums two track checksums from bytes that may arrive in pieces of any size: Add() carries an
 * unfinished sample over to its next call, and AddSample() weights each whole one by its position.
 */
#include "cli/accurate_rip.h"

namespace pelorin::cli {

// A last track no longer than the skipped tail gets 0 as its last position, so no sample counts
// and the subtraction cannot wrap.
AccurateRip::AccurateRip(std::uint32_t trackSamples, bool firstTrackOfDisc, bool lastTrackOfDisc)
    : firstCounted_(firstTrackOfDisc ? kAccurateRipFirstCounted : 1),
      lastCounted_(!lastTrackOfDisc                         ? trackSamples
                   : trackSamples > kAccurateRipTailSkipped ? trackSamples - kAccurateRipTailSkipped
                                                            : 0) {}

void AccurateRip::AddSample(std::uint32_t v) {
  ++index_;
  if (index_ < firstCounted_ || index_ > lastCounted_) return;
  const std::uint64_t product = std::uint64_t{v} * index_;
  v1_ += static_cast<std::uint32_t>(product);
  // The second sum also takes the product's high half: 0x80000000 at position 2 adds 0 to v1_ but
  // 1 to v2_.
  v2_ += static_cast<std::uint32_t>(product) + static_cast<std::uint32_t>(product >> 32);
}

void AccurateRip::Add(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    partial_[partialBytes_++] = byte;
    if (partialBytes_ < partial_.size()) continue;
    partialBytes_ = 0;
    AddSample(std::uint32_t{partial_[0]} | std::uint32_t{partial_[1]} << 8 | std::uint32_t{partial_[2]} << 16 |
              std::uint32_t{partial_[3]} << 24);
  }
}

}  // namespace pelorin::cli
