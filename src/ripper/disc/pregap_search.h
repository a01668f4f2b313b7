// Where a track's pregap (index 0) begins, found from the Q sub-channel by a search that widens
// outwards from the track's start, by way of the common two seconds, and then halves its last
// step: one read for a track without a pregap, three for one of two seconds, a score for
// another length, all near the boundary. A frame whose Q cannot be trusted (its CRC does not
// match, or it carries a code instead of a position) is stepped past to its neighbours.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ripper/disc/q_subchannel_decoder.h"

namespace pelorin::ripper {

// The Q of one frame; nothing when the drive could not read it or its CRC does not match.
using QReader = std::function<std::optional<QFrame>(std::int32_t frame)>;
// The Q of `count` frames from `first` in one request, in order; empty when the drive could not
// read them.
using QRunReader = std::function<std::vector<std::optional<QFrame>>(std::int32_t first, std::int32_t count)>;

struct PregapSearch {
  std::optional<std::int32_t> pregapStart;  // the first frame of index 0; nothing: no pregap
  int reads = 0;
  bool gaveUp = false;                      // too many frames said nothing to be sure
};

// `previousStart` is where the track before starts (its INDEX 01), `trackStart` the track's own
// INDEX 01 from the table of contents.
PregapSearch FindPregap(const QReader& read, int track, std::int32_t previousStart, std::int32_t trackStart);

struct IndexSearch {
  std::map<int, std::int32_t> starts;  // by number: where INDEX 02 and later begin
  int reads = 0;
  std::vector<int> undecided;          // the indexes that damage hid
};

// Told of a run of frames [first, end) about to be read one by one, so that a reader may ask the
// drive for them in one request.
using QPrefetch = std::function<void(std::int32_t first, std::int32_t end)>;

// Where the track's later indexes begin, between its INDEX 01 at `trackStart` and `lastFrame`,
// its last frame before the next track's pregap: the index there says how many there are, and
// each one's start is halved down to, so that a track with none costs a read. With `prefetch`,
// each start is descended to in sixteenths instead and its last stretch read as one run: behind
// a drive's read-ahead, every step forwards waits for the frames on the way, and descending steps
// are short seeks.
IndexSearch FindLaterIndexes(const QReader& read, int track, std::int32_t trackStart, std::int32_t lastFrame,
                             const QPrefetch& prefetch = {});

// The frames before the first track's start are its pregap, and a hidden track when they hold
// audio: confirmed by the first frames' Q, which must show that track at index 0.
PregapSearch FindHiddenTrack(const QReader& read, int firstTrack, std::int32_t trackStart);

}  // namespace pelorin::ripper
