#include "ripper/disc/disc_pregaps.h"

#include <algorithm>
#include <array>

#include "drive/cd_drive.h"
#include "drive/read_commands.h"
#include "ripper/disc/code_search.h"
#include "ripper/disc/q_trail.h"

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

QRunReader DriveQRunReader(CDDrive& drive) {
  return [&drive](std::int32_t first, std::int32_t count) {
    std::vector<std::optional<QFrame>> frames;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kFormattedQBytes);
    if (count <= 0 || drive.ReadFormattedQ(first, bytes.data(), static_cast<std::uint32_t>(bytes.size())) != cdNoError) {
      return frames;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      frames.push_back(DecodeQ(std::span(bytes).subspan(static_cast<std::size_t>(i) * kFormattedQBytes, kFormattedQBytes)));
    }
    return frames;
  };
}

namespace {

// A code the disc carries shows at least once in every hundred frames, and a frame where a
// track or an index begins may give its position instead: two hundred frames in a row whose Q
// holds, none of them the code, show that the disc has none there.
constexpr std::int32_t kNoCodeRun = 200;

std::string Frames(std::int32_t first, std::int32_t last) {
  return first == last ? "frame " + std::to_string(first)
                       : "frames " + std::to_string(first) + " to " + std::to_string(last);
}

std::string TrackName(int number) { return std::string("track ") + (number < 10 ? "0" : "") + std::to_string(number); }

// The trail's position at a frame: track and index, never the lead-out.
std::optional<QFrame> Position(const QTrail& trail, std::int32_t frame) {
  auto q = trail.At(frame);
  if (q && q->adr == 1 && q->track != kLeadOutTrack) return q;
  return std::nullopt;
}

// Whether every frame of (after, before) holds its Q: a code there stands where a position
// would, and the frame that begins an index gives its position, so the change is at `before`.
bool NoneDamaged(const QTrail& trail, std::int32_t after, std::int32_t before) {
  for (std::int32_t at = after + 1; at < before; ++at) {
    if (!trail.At(at)) return false;
  }
  return true;
}

// The most frequent of the codes seen; a code that a damaged frame only seemed to carry would
// have to pass its CRC, and still be outvoted.
std::string Commonest(const std::map<std::string, int>& votes) {
  const auto best = std::max_element(votes.begin(), votes.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return best == votes.end() ? std::string() : best->first;
}

// What the trail says of frames [first, end): the codes of kind `adr` (for ISRCs, only in
// frames after a position of `track`), and whether damage could have hidden one.
struct CodeScan {
  std::map<std::string, int> votes;
  bool provenAbsent = false;
  std::int64_t damaged = 0;
};

CodeScan ScanCodes(const QTrail& trail, std::int32_t first, std::int32_t end, int adr, int track) {
  CodeScan scan;
  std::int32_t run = 0;
  std::int32_t longest = 0;
  int lastTrack = 0;
  bool all = true;
  for (std::int32_t at = first; at < end; ++at) {
    const auto q = trail.At(at);
    if (!q) {
      all = false;
      scan.damaged += trail.Seen(at) ? 1 : 0;
      run = 0;
      continue;
    }
    longest = std::max(longest, ++run);
    if (q->adr == 1) lastTrack = q->track;
    if (q->adr == adr && adr == 2) ++scan.votes[q->catalog];
    if (q->adr == adr && adr == 3 && lastTrack == track) ++scan.votes[q->isrc];
  }
  scan.provenAbsent = all || longest >= kNoCodeRun;
  return scan;
}

// The first frame of `track` before its INDEX 01, from the trail over [previousStart, trackStart]:
// the change from the track before lies after its last frame seen and at the first seen of this one.
PregapSearch PregapFromTrail(const QTrail& trail, int track, std::int32_t previousStart, std::int32_t trackStart,
                             std::vector<std::string>& unseen) {
  PregapSearch search;
  std::int32_t first = trackStart;  // the table of contents puts INDEX 01 there
  for (std::int32_t at = trackStart - 1; at >= previousStart; --at) {
    const auto q = Position(trail, at);
    if (!q) continue;
    if (q->track >= track) {
      first = at;
      continue;
    }
    if (!NoneDamaged(trail, at, first)) {
      search.gaveUp = true;
      unseen.push_back(TrackName(track) + ": its pregap begins in " + Frames(at + 1, first) +
                       ", where the Q sub-channel failed its check");
    } else if (first < trackStart) {
      search.pregapStart = first;
    }
    return search;
  }
  search.gaveUp = true;
  unseen.push_back(TrackName(track) + ": where its pregap begins, the Q of the track before failed its check");
  return search;
}

// The frames before the first track are its pregap when they show that track at index 0.
PregapSearch HiddenTrackFromTrail(const QTrail& trail, int firstTrack, std::int32_t trackStart,
                                  std::vector<std::string>& unseen) {
  PregapSearch search;
  for (std::int32_t at = 0; at < trackStart; ++at) {
    if (const auto q = Position(trail, at)) {
      if (q->track == firstTrack && q->index == 0) search.pregapStart = 0;
      return search;
    }
  }
  search.gaveUp = true;
  unseen.push_back("the " + std::to_string(trackStart) + " frames before " + TrackName(firstTrack) +
                   ": the Q sub-channel of every one failed its check");
  return search;
}

// Each change of index in [trackStart, end), as the trail's positions of the track show it.
std::map<int, std::int32_t> IndexesFromTrail(const QTrail& trail, int track, std::int32_t trackStart,
                                             std::int32_t end, std::vector<std::string>& unseen) {
  std::map<int, std::int32_t> starts;
  int current = 1;
  std::int32_t lastAt = trackStart;  // the last frame seen at the current index
  for (std::int32_t at = trackStart + 1; at < end; ++at) {
    const auto q = Position(trail, at);
    if (!q || q->track != track || q->index < current) continue;
    if (q->index > current) {
      if (NoneDamaged(trail, lastAt, at)) {
        starts[q->index] = at;
      } else {
        unseen.push_back(TrackName(track) + ": its INDEX " + (q->index < 10 ? "0" : "") + std::to_string(q->index) +
                         " begins in " + Frames(lastAt + 1, at) + ", where the Q sub-channel failed its check");
      }
      current = q->index;
    }
    lastAt = at;
  }
  return starts;
}

// Reads through the trail where it saw the frame, else from the drive, each frame once.
class Reader {
 public:
  Reader(const QReader& drive, const QRunReader& runs, const QTrail* trail) : drive_(drive), runs_(runs), trail_(trail) {}
  std::optional<QFrame> operator()(std::int32_t frame) {
    if (trail_ != nullptr && trail_->Seen(frame)) return trail_->At(frame);
    if (const auto asked = asked_.find(frame); asked != asked_.end()) return asked->second;
    ++reads_;
    return asked_[frame] = drive_(frame);
  }
  // Frames [first, end) in one request where the drive takes runs, so that reading them one by
  // one afterwards sends nothing.
  void Prefetch(std::int32_t first, std::int32_t end) {
    if (!runs_ || first >= end) return;
    ++reads_;
    const auto frames = runs_(first, end - first);
    for (std::size_t i = 0; i < frames.size(); ++i) asked_.emplace(first + static_cast<std::int32_t>(i), frames[i]);
  }
  int Reads() const { return reads_; }

 private:
  const QReader& drive_;
  const QRunReader& runs_;
  const QTrail* trail_;
  std::map<std::int32_t, std::optional<QFrame>> asked_;
  int reads_ = 0;
};

}  // namespace

DiscPregaps FindDiscPregaps(const QReader& drive, const DiscLayout& disc, const QTrail* given, const QRunReader& runs) {
  DiscPregaps found;
  const QTrail* trail =
      given != nullptr && given->SeenFrames() > 0 && given->DamagedFrames() * 2 < given->SeenFrames() ? given : nullptr;
  found.withAudio = trail != nullptr;
  Reader reader(drive, runs, trail);
  const QReader read = [&reader](std::int32_t frame) { return reader(frame); };
  // Runs only where the drive takes them; else the searches read frame by frame.
  const QPrefetch prefetch =
      runs ? QPrefetch([&reader](std::int32_t first, std::int32_t end) { reader.Prefetch(first, end); }) : QPrefetch();
  const auto seenAll = [trail](std::int32_t first, std::int32_t end) {
    return trail != nullptr && trail->SeenAll(first, end);
  };

  // The catalogue number is the disc's, in every hundred frames: the trail's frames show it, or
  // show that there is none; else, once one track's frames all read true without it, the disc has none.
  bool catalogSettled = false;
  std::int64_t catalogDamaged = 0;
  if (trail != nullptr) {
    const CodeScan scan = ScanCodes(*trail, 0, trail->Frames(), 2, 0);
    found.catalog = Commonest(scan.votes);
    catalogSettled = !found.catalog.empty() || scan.provenAbsent;
    catalogDamaged = scan.damaged;
  }

  // A track's later indexes lie between its INDEX 01 and the next track's pregap.
  const auto laterIndexes = [&](const TrackEntry& track, std::int32_t end) {
    if (seenAll(track.start, end)) {
      const auto starts = IndexesFromTrail(*trail, track.number, track.start, end, found.unseen);
      if (!starts.empty()) found.indexes[track.number] = starts;
      return;
    }
    const IndexSearch search = FindLaterIndexes(read, track.number, track.start, end - 1, prefetch);
    if (!search.starts.empty()) found.indexes[track.number] = search.starts;
    for (const int index : search.undecided) {
      found.unseen.push_back(TrackName(track.number) + ": where INDEX " + (index < 10 ? "0" : "") +
                             std::to_string(index) + " and later begin, the Q sub-channel could not be read");
    }
  };

  // Track by track in the disc's order, the codes just after its start and then the pregap just
  // before it, so that the optics move a long way only forwards, to the next track, and a read
  // never waits for a read-ahead to reach frames far ahead of it.
  CodeSearch codes(read, prefetch);
  const TrackEntry* previous = nullptr;
  for (const TrackEntry& track : disc.tracks) {
    // A data track's neighbours are a session apart; only audio next to audio has a pregap to find.
    if (!track.audio && previous != nullptr && previous->audio) {
      laterIndexes(*previous, previous->start + previous->length);
    }
    if (track.audio) {
      const std::int32_t end = track.start + track.length;
      if (!catalogSettled) {
        const CodeLook look = codes.Find(2, track.start, end);
        if (look.frame) found.catalog = look.frame->catalog;
        catalogSettled = look.frame || look.answered;
      }
      if (seenAll(track.start, end)) {
        // Up to the next track's INDEX 01: its pregap, if it has one, carries no ISRC.
        const CodeScan scan = ScanCodes(*trail, track.start, end, 3, track.number);
        if (!scan.votes.empty()) {
          found.isrcs[track.number] = Commonest(scan.votes);
        } else if (!scan.provenAbsent) {
          found.unseen.push_back(TrackName(track.number) + ": its ISRC, if it has one; the Q sub-channel of " +
                                 std::to_string(scan.damaged) + " of its frames failed its check");
        }
      } else if (const CodeLook look = codes.Find(3, track.start, end); look.frame) {
        found.isrcs[track.number] = look.frame->isrc;
      } else if (!look.answered) {
        found.unseen.push_back(TrackName(track.number) +
                               ": its ISRC, if it has one; the Q sub-channel of its first frames failed its check");
      }

      PregapSearch search;
      if (previous == nullptr) {
        search = seenAll(0, track.start) && track.start > 0
                     ? HiddenTrackFromTrail(*trail, track.number, track.start, found.unseen)
                     : FindHiddenTrack(read, track.number, track.start);
      } else if (previous->audio) {
        search = seenAll(previous->start, track.start + 1)
                     ? PregapFromTrail(*trail, track.number, previous->start, track.start, found.unseen)
                     : FindPregap(read, track.number, previous->start, track.start);
      }
      found.undecided += search.gaveUp ? 1 : 0;
      if (search.pregapStart) found.starts[track.number] = *search.pregapStart;
      if (previous != nullptr && previous->audio) laterIndexes(*previous, search.pregapStart.value_or(track.start));
    }
    previous = &track;
  }
  if (previous != nullptr && previous->audio) laterIndexes(*previous, previous->start + previous->length);
  if (!catalogSettled && disc.FirstAudioTrack() != 0) {
    found.unseen.push_back(
        "the catalogue number, if the disc has one; the Q sub-channel of " +
        (trail != nullptr ? std::to_string(catalogDamaged) + " frames" : std::string("the frames that carry it")) +
        " failed its check");
  }
  found.reads = reader.Reads();
  return found;
}

}  // namespace pelorin::ripper
