#include "ripper/disc/pregap_search.h"

#include <algorithm>
#include <iterator>

namespace pelorin::ripper {
namespace {

// Frames either side of an untrusted one that are tried before the search gives up: an ISRC or
// catalogue frame is one in a hundred, and a scratch spoils a run of frames, rarely a long one.
constexpr int kNeighbours = 16;

// Most pregaps are the two seconds that discs are mastered with by default: the search looks
// there, and just past it, before it widens further.
constexpr std::int32_t kCommonPregap = 150;

// With runs: the steps of a descent, and the stretch read as one run once it is that short.
constexpr std::int32_t kDescentWays = 16;
constexpr std::int32_t kIndexRun = 128;

std::int32_t NextStep(std::int32_t step) {
  if (step == 1) return kCommonPregap;
  return step == kCommonPregap ? kCommonPregap + 1 : step * 2;
}

// Whether `frame` already lies at `track`'s index `index` or later, read at the frame itself
// or, when that says nothing, at the nearest neighbour that does, on the side that cannot cross
// the answer: a neighbour after a frame of the track belongs to it as well.
template <class Search>
std::optional<bool> BelongsTo(const QReader& read, int track, int index, std::int32_t frame, std::int32_t low,
                              std::int32_t high, Search& search) {
  for (int step = 0; step <= kNeighbours; ++step) {
    for (const std::int32_t at : {frame - step, frame + step}) {
      if (at < low || at >= high || (step == 0 && at != frame)) continue;
      ++search.reads;
      const auto q = read(at);
      if (!q || q->adr != 1 || q->track == kLeadOutTrack) continue;
      const bool belongs = q->track > track || (q->track == track && q->index >= index);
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
  // the boundary and widens outwards (1, 150, 151, 302 ... frames before the track) until a frame
  // of the track before answers, then halves the last step: the reads stay near the boundary, and a
  // track without a pregap costs one. `first` is a frame known to belong to the track (its own
  // start always does), `low` the earliest frame that still might.
  std::int32_t first = trackStart;
  std::int32_t low = previousStart;
  for (std::int32_t step = 1;; step = NextStep(step)) {
    const std::int32_t probe = std::max(previousStart, trackStart - step);
    const auto belongs = BelongsTo(read, track, 0, probe, previousStart, trackStart, search);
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
    const auto belongs = BelongsTo(read, track, 0, middle, previousStart, trackStart, search);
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

// Within [from, first), read as one run: the first frame of the run of frames at `index` or later
// that ends at `first`, the frame before it below the index; nothing when a frame that failed its
// check lies between the two, or frames of neither kind end the run at `from`.
std::optional<std::int32_t> IndexStartInRun(const QReader& read, int track, int index, std::int32_t from,
                                            std::int32_t first, IndexSearch& search) {
  std::int32_t lowest = first;  // the lowest frame seen at the index or later
  bool gap = false;             // a frame that failed its check lies below `lowest`
  for (std::int32_t at = first - 1; at >= from; --at) {
    ++search.reads;
    const auto q = read(at);
    if (!q) {
      gap = true;
      continue;
    }
    // A code stands where a position would; the change is at the first frame that shows it.
    if (q->adr != 1 || q->track == kLeadOutTrack) continue;
    if (q->track > track || (q->track == track && q->index >= index)) {
      lowest = at;
      gap = false;
      continue;
    }
    if (gap) return std::nullopt;
    return lowest;
  }
  // Nothing below the index in the run: the frame before it, below by the search, bounds it.
  if (gap) return std::nullopt;
  return lowest;
}

IndexSearch FindLaterIndexes(const QReader& read, int track, std::int32_t trackStart, std::int32_t lastFrame,
                             const QPrefetch& prefetch) {
  IndexSearch search;
  if (lastFrame <= trackStart) return search;
  // The index of the track's last frame is the last it reaches; damage there is stepped past
  // backwards, to frames that are the track's own.
  std::optional<int> last;
  for (std::int32_t at = lastFrame; at > trackStart && at >= lastFrame - 2 * kNeighbours && !last; --at) {
    ++search.reads;
    const auto q = read(at);
    if (q && q->adr == 1 && q->track == track) last = q->index;
  }
  if (!last) {
    search.undecided.push_back(2);
    return search;
  }
  // Indexes only grow along a track, so each one's first frame is halved down to in the span
  // between the one before and the track's end.
  std::int32_t low = trackStart + 1;
  for (int index = 2; index <= *last; ++index) {
    std::int32_t first = lastFrame + 1;  // the earliest frame known to be at this index or later
    std::int32_t from = low;
    bool hidden = false;
    while (from < first && prefetch) {
      const std::int32_t span = first - from;
      if (span <= kIndexRun) {
        prefetch(from, first);
        const auto start = IndexStartInRun(read, track, index, from, first, search);
        if (!start) {
          hidden = true;
        } else {
          first = *start;
          from = first;
        }
        break;
      }
      const std::int32_t step = (span + kDescentWays - 1) / kDescentWays;
      std::int32_t below = from;  // the lowest frame the start may be, once a probe falls below it
      for (std::int32_t probe = first - step; probe >= from; probe -= step) {
        const auto at = BelongsTo(read, track, index, probe, trackStart, lastFrame + 1, search);
        if (!at) {
          hidden = true;
          break;
        }
        if (!*at) {
          below = probe + 1;
          break;
        }
        first = probe;
      }
      if (hidden) break;
      from = below;
    }
    while (from < first && !hidden) {
      const std::int32_t middle = from + (first - from) / 2;
      const auto at = BelongsTo(read, track, index, middle, trackStart, lastFrame + 1, search);
      if (!at) {
        hidden = true;
        break;
      }
      if (*at) {
        first = middle;
      } else {
        from = middle + 1;
      }
    }
    if (hidden) {
      search.undecided.push_back(index);
      continue;
    }
    // An index the disc skips begins where the next one does; only the next one is there.
    if (first <= lastFrame) {
      search.starts[index] = first;
      low = first;
    }
  }
  // A number skipped shares its start with the one after it; the later number is what the disc shows there.
  for (auto it = search.starts.begin(); it != search.starts.end();) {
    const auto next = std::next(it);
    if (next != search.starts.end() && next->second == it->second) {
      it = search.starts.erase(it);
    } else {
      it = next;
    }
  }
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
