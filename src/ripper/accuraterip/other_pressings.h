// Where a track that the database does not confirm would match it: the same audio cut a few
// samples apart, as another pressing of the disc lies against the one the database knows. A rip
// reads the room either side of the track from the disc; a verify of files takes it from the
// neighbouring tracks' files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/disc/disc_layout.h"

namespace pelorin::ripper {

// A track that does not match the database at the rip's offset may match at another: a pressing
// of the disc cut that many samples apart from the one the database knows.
struct OtherPressing {
  std::int32_t shift = 0;  // samples from the rip's own correction
  int version = 1;
  int confidence = 0;
};

// Room either side of a track for the search: the widest offset drives have.
inline constexpr std::int32_t kPressingRoomFrames = 10;

// The track's entry in the database's answer: its place among the disc's audio tracks, except on
// a disc that starts with its data track, whose answer keeps an empty entry for that track. -1
// for a number that is no audio track of the disc.
int AccurateRipTrackIndex(const DiscLayout& disc, int number);

struct PressingSearch {
  std::span<const std::uint8_t> audio;  // the track with what could be had of its room
  std::int64_t trackStart = 0;          // the sample of `audio` that is the track's first
  std::uint32_t trackSamples = 0;
  bool firstAudioTrack = false;
  bool lastAudioTrack = false;
};

// The shifts, up to the room either way, at which the track matches an entry of the database's
// for its place on the disc; empty when it matches nowhere else.
std::vector<OtherPressing> FindOtherPressings(const PressingSearch& search, const AccurateRipLookup& lookup,
                                              int trackIndex);

}  // namespace pelorin::ripper
