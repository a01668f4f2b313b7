#include "ripper/disc/code_search.h"

#include <algorithm>

namespace pelorin::ripper {
namespace {

constexpr std::int32_t kCycle = 100;
constexpr std::int32_t kFramesBeforeProgramArea = 150;
// A window stops once this many frames have been read without settling the question: damage
// that long is not stepped past here.
constexpr std::int32_t kMostFrames = 4 * kCycle;

std::int32_t PhaseOf(std::int32_t frame) { return (frame + kFramesBeforeProgramArea) % kCycle; }

}  // namespace

CodeLook CodeSearch::Find(int adr, std::int32_t from, std::int32_t end) {
  CodeLook look;
  if (const auto known = phase_.find(adr); known != phase_.end()) {
    const std::int32_t at = from + (known->second - PhaseOf(from) + kCycle) % kCycle;
    if (at < end) {
      if (auto q = read_(at); q && q->adr == adr) {
        look.frame = q;
        return look;
      }
    }
  }
  // A frame that begins an index may give its position where the code would have stood, so it
  // does not count towards the hundred; nor does the first position of a run, `from` (the
  // track's INDEX 01) or one after damage, which may begin one too.
  std::int32_t run = 0;
  bool damaged = false;
  int index = -1;  // of the last position read in a row; -1: none yet
  const std::int32_t last = std::min(end, from + kMostFrames);
  for (std::int32_t at = from; at < last; ++at) {
    // A run covers a cycle and the frame that may begin an index.
    if (prefetch_ && (at - from) % (kCycle + 1) == 0) prefetch_(at, std::min(last, at + kCycle + 1));
    const auto q = read_(at);
    if (!q) {
      damaged = true;
      run = 0;
      index = -1;
      continue;
    }
    if (q->adr == 2 || q->adr == 3) phase_[q->adr] = PhaseOf(at);
    if (q->adr == adr) {
      look.frame = q;
      return look;
    }
    if (q->adr == 1) {
      const bool begins = index < 0 || index != q->index;
      index = q->index;
      if (begins) continue;
    }
    if (++run >= kCycle) return look;
  }
  // A track shorter than the run is settled when all of it read true.
  look.answered = !damaged && (end <= from + kMostFrames);
  return look;
}

}  // namespace pelorin::ripper
