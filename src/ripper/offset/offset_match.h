// Finding the read offset at which a track's AccurateRip checksum matches what others got.
//
// The track is given as a drive delivered it, with room before and after: at a correction of c
// samples its i-th sample (from 1) is the sample trackStart + c + i - 1 of the audio. For every
// c the search could take the v1 sum afresh, but one sum follows from the last. With a counted
// window of i = a .. b (a = 2940 on the disc's first track, b = N - 2940 on its last, else 1
// and N), x_j the audio's samples and
//   S_c = sum over i = a .. b of i * x(c + i),   W_c = sum over i = a .. b of x(c + i),
// moving the window one sample on gives
//   S_{c+1} = sum over i = a+1 .. b+1 of (i - 1) * x(c + i)
//           = S_c - W_c - (a - 1) * x(c + a) + b * x(c + b + 1),
//   W_{c+1} = W_c - x(c + a) + x(c + b + 1),
// all modulo 2^32, where every step is a ring operation. So one pass over the audio gives v1 at
// every offset. v2 adds the high halves of the products, which do not move that way; it is
// taken afresh, and only at the offsets whose v1 matches an entry.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ripper/accuraterip/accurate_rip_response.h"

namespace pelorin::ripper {

struct OffsetSearchTrack {
  std::span<const std::uint8_t> audio;  // whole stereo samples, 4 bytes each
  // The sample of `audio` that is the track's first, uncorrected; below 0 when the audio starts
  // inside the track, which leaves the offsets whose counted samples it still holds.
  std::int64_t trackStart = 0;
  std::uint32_t trackSamples = 0;
  bool firstAudioTrack = false;         // the checksums' skips apply
  bool lastAudioTrack = false;
};

struct OffsetMatch {
  std::int32_t offset = 0;  // the correction in samples, as drive lists give it
  int version = 1;          // 2 when an entry holds the v2 checksum at this offset
  int confidence = 0;       // of the entries that match, summed over the pressings
  bool operator==(const OffsetMatch&) const = default;
};

// Every correction from -maxOffset to maxOffset that the audio holds the whole counted window
// for, whose v1 or v2 checksum equals the checksum of an entry with some confidence; in order
// of offset. A track whose window counts nothing matches nothing.
std::vector<OffsetMatch> FindOffsetMatches(const OffsetSearchTrack& track,
                                           std::span<const AccurateRipTrackEntry> entries, std::int32_t maxOffset);

// The same search over audio that goes by once, in pieces, so that no track is ever held in
// memory: the v1 sum at correction c is a difference of two running sums, taken at the two ends
// of c's window (with P(J) the sum of (j - trackStart + 1) * x_j and Q(J) that of x_j over the
// samples j < J, S_c = P(hi) - P(lo) - c * (Q(hi) - Q(lo))), so only those sums at the few
// thousand sample positions where a window may start or end are kept. The v2 sum of an offset
// whose v1 matches is taken afterwards from the audio read back from wherever its caller held it.
class StreamedOffsetSearch {
 public:
  // The track as in OffsetSearchTrack, without its audio.
  StreamedOffsetSearch(std::int64_t trackStart, std::uint32_t trackSamples, bool firstAudioTrack, bool lastAudioTrack,
                       std::vector<AccurateRipTrackEntry> entries, std::int32_t maxOffset);

  // The next whole stereo samples of the audio.
  void Add(std::span<const std::uint8_t> audio);

  // Fills `into` with the audio's bytes from sample `first` on, every one of them in the audio.
  using ReadBack = std::function<void(std::int64_t first, std::span<std::uint8_t> into)>;
  // What FindOffsetMatches finds in the audio added.
  std::vector<OffsetMatch> Matches(const ReadBack& readBack) const;

 private:
  void Keep(std::int64_t position);

  std::int64_t start_;
  std::uint32_t samples_;
  bool first_;
  bool last_;
  std::vector<AccurateRipTrackEntry> entries_;
  std::int64_t a_ = 0;
  std::int64_t b_ = 0;
  std::int64_t lowest_ = 0;   // the least correction whose window the audio can start
  std::int64_t highest_ = 0;  // the greatest correction asked for
  bool empty_ = true;         // no correction can count anything
  std::int64_t held_ = 0;     // samples added
  std::uint32_t p_ = 0;       // P and Q up to held_
  std::uint32_t q_ = 0;
  // P and Q where the windows of lowest_ .. highest_ start (lo) and end (hi).
  std::vector<std::uint32_t> loP_, loQ_, hiP_, hiQ_;
  std::uint8_t partial_[4] = {};
  std::size_t partialBytes_ = 0;
};

// For a track ripped at the rip's own correction (given with the room either side it has): the
// other corrections, up to maxShift samples either way, at which it would match, which is where
// other pressings of the disc lie relative to this one. Empty when it matches nowhere else.
std::vector<OffsetMatch> OtherOffsetMatches(const OffsetSearchTrack& track,
                                            std::span<const AccurateRipTrackEntry> entries, std::int32_t maxShift);

// The entries of every pressing for the audio track at `trackIndex` (from 0 among the disc's
// audio tracks), without those of no confidence.
std::vector<AccurateRipTrackEntry> EntriesOfTrack(const AccurateRipResponse& response, int trackIndex);

// One track's matches, under the track's number.
struct TrackOffsetMatches {
  int track = 0;
  std::vector<OffsetMatch> matches;
};

// An offset and the tracks it matched on.
struct AgreedOffset {
  std::int32_t offset = 0;
  std::vector<int> tracks;  // in the order searched
  int confidence = 0;       // the least of the tracks' confidences: what every one of them backs
  bool operator==(const AgreedOffset&) const = default;
};

// The offsets that match on at least `tracksNeeded` of the tracks, the most tracks first and
// then the highest confidence.
std::vector<AgreedOffset> AgreeOnOffsets(std::span<const TrackOffsetMatches> tracks, int tracksNeeded);

}  // namespace pelorin::ripper
