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

std::optional<QFrame> CodeFrame(const QReader& read, std::int32_t from, std::int32_t end, int phase, int adr,
                                int& reads) {
  std::int32_t at = from + ((phase - (from + 150) % 100) + 100) % 100;
  for (int tries = 0; tries < kCodeTries && at < end; ++tries, at += 100) {
    ++reads;
    if (auto q = read(at); q && q->adr == adr) return q;
  }
  return std::nullopt;
}

}  // namespace

DiscPregaps FindDiscPregaps(const QReader& read, const DiscLayout& disc) {
  DiscPregaps found;
  for (const TrackEntry& track : disc.tracks) {
    if (!track.audio) continue;
    const std::int32_t end = track.start + track.length;
    if (found.catalog.empty()) {
      if (const auto q = CodeFrame(read, track.start, end, 25, 2, found.reads)) found.catalog = q->catalog;
    }
    if (const auto q = CodeFrame(read, track.start, end, 75, 3, found.reads)) found.isrcs[track.number] = q->isrc;
  }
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
    }
    previous = &track;
  }
  return found;
}

}  // namespace pelorin::ripper
