#include "ripper/disc/pregap_search.h"

#include <algorithm>

namespace pelorin::ripper {
namespace {

// Frames either side of an untrusted one that are tried before the search gives up: an ISRC or
// catalogue frame is one in a hundred, and a scratch spoils a run of frames, rarely a long one.
constexpr int kNeighbours = 16;

// Whether `frame` already belongs to `track` (its pregap or later), read at the frame itself
// or, when that says nothing, at the nearest neighbour that does, on the side that cannot cross
// the answer: a neighbour after a frame of the track belongs to it as well.
std::optional<bool> BelongsTo(const QReader& read, int track, std::int32_t frame, std::int32_t low,
                              std::int32_t high, PregapSearch& search) {
  for (int step = 0; step <= kNeighbours; ++step) {
    for (const std::int32_t at : {frame - step, frame + step}) {
      if (at < low || at >= high || (step == 0 && at != frame)) continue;
      ++search.reads;
      const auto q = read(at);
      if (!q || q->adr != 1 || q->track == kLeadOutTrack) continue;
      const bool belongs = q->track >= track;
      // A neighbour before that belongs, or one after that does not, settles this frame too.
      if (at == frame || (at < frame && belongs) || (at > frame && !belongs)) return belongs;
    }
  }
  return std::nullopt;
}

}  // namespace

PregapSearch FindPregap(const QReader& read, int track, std::int32_t previousStart, std::int32_t trackStart) {
  PregapSearch search;
  if (trackStart <= previousStart) return search;
  // A pregap lies just before its track and lasts a few seconds at most, so the search starts at
  // the boundary and widens outwards (1, 2, 4, 8 ... frames before the track) until a frame of
  // the track before answers, then halves the last step: the reads stay near the boundary, and a
  // track without a pregap costs one. `first` is a frame known to belong to the track (its own
  // start always does), `low` the earliest frame that still might.
  std::int32_t first = trackStart;
  std::int32_t low = previousStart;
  for (std::int32_t step = 1;; step *= 2) {
    const std::int32_t probe = std::max(previousStart, trackStart - step);
    const auto belongs = BelongsTo(read, track, probe, previousStart, trackStart, search);
    if (!belongs) {
      search.gaveUp = true;
      return search;
    }
    if (!*belongs) {
      low = probe + 1;
      break;
    }
    first = probe;
    if (probe == previousStart) break;
  }
  while (low < first) {
    const std::int32_t middle = low + (first - low) / 2;
    const auto belongs = BelongsTo(read, track, middle, previousStart, trackStart, search);
    if (!belongs) {
      search.gaveUp = true;
      return search;
    }
    if (*belongs) {
      first = middle;
    } else {
      low = middle + 1;
    }
  }
  if (first < trackStart) search.pregapStart = first;
  return search;
}

PregapSearch FindHiddenTrack(const QReader& read, int firstTrack, std::int32_t trackStart) {
  PregapSearch search;
  if (trackStart <= 0) return search;
  for (std::int32_t at = 0; at < std::min<std::int32_t>(trackStart, 2 * kNeighbours + 1); ++at) {
    ++search.reads;
    const auto q = read(at);
    if (!q || q->adr != 1) continue;
    if (q->track == firstTrack && q->index == 0) search.pregapStart = 0;
    return search;
  }
  search.gaveUp = true;
  return search;
}

}  // namespace pelorin::ripper
