#include "ripper/accuraterip/other_pressings.h"

#include "cd/frame_sizes.h"
#include "ripper/offset/offset_match.h"

namespace pelorin::ripper {

int AccurateRipTrackIndex(const DiscLayout& disc, int number) {
  const bool dataFirst = !disc.tracks.empty() && !disc.tracks.front().audio;
  int index = 0;
  for (const TrackEntry& track : disc.tracks) {
    if (track.number == number) return track.audio ? index : -1;
    if (track.audio || dataFirst) ++index;
  }
  return -1;
}

std::vector<OtherPressing> FindOtherPressings(const PressingSearch& search, const AccurateRipLookup& lookup,
                                              int trackIndex) {
  std::vector<OtherPressing> found;
  const auto entries = EntriesOfTrack(lookup.response, trackIndex);
  if (entries.empty() || search.audio.empty()) return found;
  const OffsetSearchTrack track{.audio = search.audio,
                                .trackStart = search.trackStart,
                                .trackSamples = search.trackSamples,
                                .firstAudioTrack = search.firstAudioTrack,
                                .lastAudioTrack = search.lastAudioTrack};
  for (const OffsetMatch& match :
       OtherOffsetMatches(track, entries, static_cast<std::int32_t>(kPressingRoomFrames * kSamplesPerFrame))) {
    found.push_back({.shift = match.offset, .version = match.version, .confidence = match.confidence});
  }
  return found;
}

}  // namespace pelorin::ripper
