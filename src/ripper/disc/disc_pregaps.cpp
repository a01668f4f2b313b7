#include "ripper/disc/disc_pregaps.h"

#include <array>

#include "drive/cd_drive.h"
#include "drive/read_commands.h"

namespace pelorin::ripper {

QReader DriveQReader(CDDrive& drive) {
  return [&drive](std::int32_t frame) -> std::optional<QFrame> {
    std::array<std::uint8_t, kFormattedQBytes> bytes{};
    if (drive.ReadFormattedQ(frame, bytes.data(), static_cast<std::uint32_t>(bytes.size())) != cdNoError) {
      return std::nullopt;
    }
    return DecodeQ(bytes);
  };
}

namespace {

// The disc carries its catalogue number in frame 25 of every hundred of absolute time and a
// track's ISRC in frame 75, from the track's INDEX 01 on; a few such frames are tried, since one
// may be damaged or give the position where a track or an index begins.
constexpr int kCodeTries = 3;

// `answered` tells whether every frame tried read true: then a code not found is a code the disc
// does not carry there, not one that damage hid.
std::optional<QFrame> CodeFrame(const QReader& read, std::int32_t from, std::int32_t end, int phase, int adr,
                                int& reads, bool& answered) {
  answered = true;
  std::int32_t at = from + ((phase - (from + 150) % 100) + 100) % 100;
  for (int tries = 0; tries < kCodeTries && at < end; ++tries, at += 100) {
    ++reads;
    const auto q = read(at);
    if (q && q->adr == adr) return q;
    if (!q) answered = false;
  }
  return std::nullopt;
}

}  // namespace

DiscPregaps FindDiscPregaps(const QReader& read, const DiscLayout& disc) {
  DiscPregaps found;
  // Track by track in the disc's order, each pregap just before its track and the codes just
  // after its start, so that the optics only ever move a little way forwards.
  // The catalogue number is the disc's, in every hundred frames: once one track's frames all
  // read true without it, the disc has none.
  bool catalogSettled = false;
  const TrackEntry* previous = nullptr;
  for (const TrackEntry& track : disc.tracks) {
    // A data track's neighbours are a session apart; only audio next to audio has a pregap to find.
    if (track.audio) {
      const PregapSearch search = previous == nullptr ? FindHiddenTrack(read, track.number, track.start)
                                  : previous->audio   ? FindPregap(read, track.number, previous->start, track.start)
                                                      : PregapSearch{};
      found.reads += search.reads;
      found.undecided += search.gaveUp ? 1 : 0;
      if (search.pregapStart) found.starts[track.number] = *search.pregapStart;
      const std::int32_t end = track.start + track.length;
      bool answered = false;
      if (!catalogSettled) {
        if (const auto q = CodeFrame(read, track.start, end, 25, 2, found.reads, answered)) found.catalog = q->catalog;
        catalogSettled = !found.catalog.empty() || answered;
      }
      if (const auto q = CodeFrame(read, track.start, end, 75, 3, found.reads, answered)) {
        found.isrcs[track.number] = q->isrc;
      }
    }
    previous = &track;
  }
  return found;
}

}  // namespace pelorin::ripper
