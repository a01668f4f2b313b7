#include "ripper/musicbrainz/musicbrainz_disc_id.h"

#include <cstdio>

#include "ripper/disc/toc_digest.h"

namespace pelorin::ripper {
namespace {

constexpr std::int32_t kProgramAreaOffset = 150;

void AddHex(std::string& text, std::uint32_t value, int digits) {
  char digitsText[9] = {};
  std::snprintf(digitsText, sizeof digitsText, "%0*X", digits, value);
  text.append(digitsText, static_cast<std::size_t>(digits));
}

// An address whose offset no disc can have gives no identifier rather than a wrapped one.
bool ToOffset(std::int64_t frame, std::int32_t& offset) {
  const std::int64_t value = frame + kProgramAreaOffset;
  if (value < 0 || value > INT32_MAX) return false;
  offset = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

std::optional<MusicBrainzToc> MusicBrainzTocOf(const DiscLayout& disc) {
  const int last = disc.LastAudioTrack();
  if (last == 0) return std::nullopt;
  MusicBrainzToc toc;
  toc.firstTrack = disc.tracks.front().number;
  toc.lastTrack = last;
  // Wide arithmetic: the addresses are the drive's, and a garbled table may hold any 32-bit value.
  std::int64_t leadOut = disc.leadOut;
  std::int64_t lastAudioStart = 0;
  for (const auto& track : disc.tracks) {
    if (track.number > last) {
      // An image of one session may put its data track right after the audio, without the
      // gap; the audio then ends where the data begins.
      const std::int64_t sessionEnd = std::int64_t{track.start} - kSessionGapFrames;
      leadOut = sessionEnd > lastAudioStart ? sessionEnd : track.start;
      break;
    }
    lastAudioStart = track.start;
    if (track.number >= 1 && track.number <= 99) {
      if (!ToOffset(track.start, toc.offsets[track.number])) return std::nullopt;
    }
  }
  if (!ToOffset(leadOut, toc.offsets[0])) return std::nullopt;
  return toc;
}

std::string MusicBrainzDiscId(const MusicBrainzToc& toc) {
  std::string text;
  AddHex(text, static_cast<std::uint32_t>(toc.firstTrack), 2);
  AddHex(text, static_cast<std::uint32_t>(toc.lastTrack), 2);
  for (const std::int32_t offset : toc.offsets) AddHex(text, static_cast<std::uint32_t>(offset), 8);
  return TocDigest(text);
}

}  // namespace pelorin::ripper
