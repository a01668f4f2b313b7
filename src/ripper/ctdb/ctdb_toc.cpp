/*
 * Derives the look-up text and the identifier from one disc layout. The text covers all tracks and
 * the disc's lead-out, while the identifier covers only the audio tracks up to the end that
 * MusicBrainzTocOf gives.
 */
#include "ripper/ctdb/ctdb_toc.h"

#include <cstdio>

#include "ripper/disc/toc_digest.h"
#include "ripper/musicbrainz/musicbrainz_disc_id.h"

namespace pelorin::ripper::ctdb {

namespace {
constexpr int kIdEntries = 100;
constexpr std::int32_t kProgramAreaOffset = 150;
}  // namespace

std::optional<CtdbToc> CtdbTocOf(const DiscLayout& disc) {
  // The audio session ends where the MusicBrainz identifier says it does: both databases leave an
  // enhanced CD's data session out the same way.
  const auto audio = MusicBrainzTocOf(disc);
  if (!audio) return std::nullopt;
  CtdbToc toc;
  toc.audioStart = disc.Find(disc.FirstAudioTrack())->start;
  // The first offset is the audio's lead-out, counted with the 150 frames before the program area:
  // 190395 becomes 190245.
  toc.audioEnd = audio->offsets[0] - kProgramAreaOffset;
  if (toc.audioStart < 0 || toc.audioEnd <= toc.audioStart || disc.leadOut < toc.audioEnd) return std::nullopt;

  for (const auto& track : disc.tracks) {
    if (track.start < 0) return std::nullopt;
    if (!track.audio) toc.text += '-';
    toc.text += std::to_string(track.start) + ':';
  }
  toc.text += std::to_string(disc.leadOut);

  std::string idText;
  int entries = 0;
  auto add = [&](std::int32_t frames) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(frames));
    idText += hex;
    ++entries;
  };
  bool first = true;
  for (const auto& track : disc.tracks) {
    if (!track.audio || track.number > audio->lastTrack) continue;
    // The first track's distance would be 0 and is left out. Two tracks at 0 and 15023 with the
    // end at 190245 give "00003AAF" and "0002E725", then 98 entries of zeros.
    if (!first) add(track.start - toc.audioStart);
    first = false;
    toc.audioTracks.push_back({track.number, track.start});
  }
  add(toc.audioEnd - toc.audioStart);
  if (entries > kIdEntries) return std::nullopt;
  idText.append(static_cast<std::size_t>(kIdEntries - entries) * 8, '0');
  toc.id = TocDigest(idText);
  return toc;
}

}  // namespace pelorin::ripper::ctdb
