/*
 * Finds the sample shifts at which a track's audio gives a checksum the database lists.
 * FindOffsetMatches slides one sum over audio held in memory, while StreamedOffsetSearch takes the
 * audio in order through Add and works out the same sums in Matches from saved running totals. In
 * both, a cheap v1 comparison picks the candidates, and only those are checksummed in full to
 * settle version and confidence. EntriesOfTrack picks a track's entries out of the response, and
 * AgreeOnOffsets merges the tracks' matches into one ranked list.
 */
#include "ripper/offset/offset_match.h"

#include <algorithm>
#include <map>

#include "ripper/accuraterip/accurate_rip_checksums.h"

namespace pelorin::ripper {
namespace {

// Little-endian whatever the host: bytes 01 02 03 04 give 0x04030201. The index is not checked
// here; the limits on c in FindOffsetMatches keep it within the audio.
std::uint32_t Sample(std::span<const std::uint8_t> audio, std::int64_t index) {
  const std::uint8_t* at = audio.data() + index * 4;
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// The track's samples from `first` on, as the checksum class takes them. Samples that the skips
// leave out may lie beyond the audio, and go in as zero.
std::vector<std::uint8_t> TrackAt(std::span<const std::uint8_t> audio, std::int64_t first, std::int64_t samples) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(samples) * 4, 0);
  const std::int64_t held = static_cast<std::int64_t>(audio.size() / 4);
  const std::int64_t from = std::max<std::int64_t>(first, 0);
  const std::int64_t to = std::min(first + samples, held);
  if (from < to) {
    // With first = -2 and 10 samples wanted from a longer audio, samples 0 to 7 land from byte 8
    // on and the first two samples stay zero.
    std::copy(audio.begin() + from * 4, audio.begin() + to * 4, bytes.begin() + (from - first) * 4);
  }
  return bytes;
}

// Adds up the entries equal to either checksum, each counted once even when v1 and v2 coincide.
// One v2 hit sets the version for the whole result: a v1 entry of confidence 5 and a v2 entry of 3
// give confidence 8, version 2.
int ConfidenceOf(std::span<const AccurateRipTrackEntry> entries, std::uint32_t v1, std::uint32_t v2, int& version) {
  int confidence = 0;
  version = 1;
  for (const AccurateRipTrackEntry& entry : entries) {
    if (entry.confidence == 0) continue;
    if (entry.crc == v2) version = 2;
    if (entry.crc == v1 || entry.crc == v2) confidence += entry.confidence;
  }
  return confidence;
}

}  // namespace

std::vector<OffsetMatch> FindOffsetMatches(const OffsetSearchTrack& track,
                                           std::span<const AccurateRipTrackEntry> entries, std::int32_t maxOffset) {
  std::vector<OffsetMatch> matches;
  const std::int64_t n = track.trackSamples;
  const std::int64_t a = track.firstAudioTrack ? kAccurateRipFirstCounted : 1;
  // A last track no longer than the skipped tail gets b = 0, which is below a, so the test on b <
  // a ends the search.
  const std::int64_t b = !track.lastAudioTrack ? n : n > kAccurateRipTailSkipped ? n - kAccurateRipTailSkipped : 0;
  const std::int64_t held = static_cast<std::int64_t>(track.audio.size() / 4);
  if (b < a || maxOffset < 0) return matches;
  // The window's samples are trackStart + c + a - 1 .. trackStart + c + b - 1, all within the audio.
  const std::int64_t start = track.trackStart;
  // The first counted sample must not lie before sample 0, nor the last one past held - 1. With
  // start = 100, a = 1, b = 800, held = 1000 and maxOffset = 500, c runs from -100 to 100.
  const std::int64_t lowest = std::max<std::int64_t>(-maxOffset, 1 - start - a);
  const std::int64_t highest = std::min<std::int64_t>(maxOffset, held - start - b);
  if (lowest > highest) return matches;

  // x(c + i) is the audio's sample base + i, base moving on with c.
  std::int64_t base = start + lowest - 1;
  std::uint32_t sum = 0;     // S
  std::uint32_t plain = 0;   // W
  for (std::int64_t i = a; i <= b; ++i) {
    const std::uint32_t x = Sample(track.audio, base + i);
    sum += static_cast<std::uint32_t>(i) * x;
    plain += x;
  }
  const auto first = static_cast<std::uint32_t>(a - 1);
  const auto last = static_cast<std::uint32_t>(b);
  for (std::int64_t c = lowest;; ++c) {
    const bool named = std::any_of(entries.begin(), entries.end(), [&](const AccurateRipTrackEntry& entry) {
      return entry.confidence != 0 && entry.crc == sum;
    });
    if (named) {
      AccurateRip both(track.trackSamples, track.firstAudioTrack, track.lastAudioTrack);
      // base + 1 is start + c, the track's first sample at this correction.
      both.Add(TrackAt(track.audio, base + 1, n));
      int version = 1;
      const int confidence = ConfidenceOf(entries, both.V1(), both.V2(), version);
      matches.push_back({static_cast<std::int32_t>(c), version, confidence});
    }
    // Leave before sliding: at the highest correction the entering sample may be the one just past
    // the audio's end.
    if (c == highest) break;
    const std::uint32_t leaving = Sample(track.audio, base + a);
    const std::uint32_t entering = Sample(track.audio, base + b + 1);
    // The sum needs the old plain, so it is updated first. With a = 1, b = 3 and samples 5, 6, 7,
    // 8 the sum is 38 and plain 18; one step gives 38 - 18 - 0 + 3 * 8 = 44, which is 1 * 6 + 2 *
    // 7 + 3 * 8.
    sum = sum - plain - first * leaving + last * entering;
    plain = plain - leaving + entering;
    ++base;
  }
  return matches;
}

StreamedOffsetSearch::StreamedOffsetSearch(std::int64_t trackStart, std::uint32_t trackSamples, bool firstAudioTrack,
                                           bool lastAudioTrack, std::vector<AccurateRipTrackEntry> entries,
                                           std::int32_t maxOffset)
    : start_(trackStart),
      samples_(trackSamples),
      first_(firstAudioTrack),
      last_(lastAudioTrack),
      entries_(std::move(entries)) {
  const std::int64_t n = trackSamples;
  a_ = first_ ? kAccurateRipFirstCounted : 1;
  b_ = !last_ ? n : n > kAccurateRipTailSkipped ? n - kAccurateRipTailSkipped : 0;
  // Returning with empty_ still true makes Add and Matches do nothing.
  if (b_ < a_ || maxOffset < 0) return;
  lowest_ = std::max<std::int64_t>(-maxOffset, 1 - start_ - a_);
  // The audio's length is unknown at this point, so only the request bounds the top; Matches
  // lowers it to what was added.
  highest_ = maxOffset;
  if (lowest_ > highest_) return;
  empty_ = false;
  // One slot for each correction, indexed by c - lowest_: -100 to 500 takes 601 slots.
  const auto span = static_cast<std::size_t>(highest_ - lowest_ + 1);
  loP_.assign(span, 0);
  loQ_.assign(span, 0);
  hiP_.assign(span, 0);
  hiQ_.assign(span, 0);
  Keep(0);
}

// Keeps P and Q at `position` where a window of the searched corrections starts or ends there.
void StreamedOffsetSearch::Keep(std::int64_t position) {
  // Correction c's window is the samples lo = start + c + a - 1 up to hi = start + c + b.
  const std::int64_t loC = position - start_ - a_ + 1;
  if (loC >= lowest_ && loC <= highest_) {
    loP_[static_cast<std::size_t>(loC - lowest_)] = p_;
    loQ_[static_cast<std::size_t>(loC - lowest_)] = q_;
  }
  // A position is the start of at most one correction's window and the end of at most one, so the
  // cost per sample is constant. With start 100, a 1 and b 800, correction 50 is kept at position
  // 150 as a start and at 950 as an end.
  const std::int64_t hiC = position - start_ - b_;
  if (hiC >= lowest_ && hiC <= highest_) {
    hiP_[static_cast<std::size_t>(hiC - lowest_)] = p_;
    hiQ_[static_cast<std::size_t>(hiC - lowest_)] = q_;
  }
}

void StreamedOffsetSearch::Add(std::span<const std::uint8_t> audio) {
  if (empty_) return;
  const auto take = [this](const std::uint8_t* at) {
    const std::uint32_t x =
        std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
    // The weight is the sample's place in the track at correction 0. Before the track it is zero
    // or negative and wraps modulo 2^32, which the differences in Matches cancel out. Keep must
    // follow the increment, since P and Q at a position cover only the samples below it.
    p_ += static_cast<std::uint32_t>(held_ - start_ + 1) * x;
    q_ += x;
    ++held_;
    Keep(held_);
  };
  // A piece may end inside a sample: after 6 bytes, 2 wait in partial_, and the next piece's first
  // 2 complete that sample before its own are taken.
  if (partialBytes_ > 0) {
    while (partialBytes_ < 4 && !audio.empty()) {
      partial_[partialBytes_++] = audio.front();
      audio = audio.subspan(1);
    }
    if (partialBytes_ < 4) return;
    take(partial_);
    partialBytes_ = 0;
  }
  const std::size_t whole = audio.size() / 4;
  for (std::size_t k = 0; k < whole; ++k) take(audio.data() + 4 * k);
  for (std::size_t k = whole * 4; k < audio.size(); ++k) partial_[partialBytes_++] = audio[k];
}

std::vector<OffsetMatch> StreamedOffsetSearch::Matches(const ReadBack& readBack) const {
  std::vector<OffsetMatch> matches;
  if (empty_) return matches;
  // Only the corrections whose window ends within the audio count.
  const std::int64_t highest = std::min(highest_, held_ - start_ - b_);
  constexpr std::size_t kPieceSamples = 588 * 27;
  std::vector<std::uint8_t> piece;
  // Above this limit Keep never reached the window's end and the hi slots still hold their initial
  // zeros, so those corrections cannot be judged.
  for (std::int64_t c = lowest_; c <= highest; ++c) {
    const auto k = static_cast<std::size_t>(c - lowest_);
    // The saved weights are too large by c for this window, hence the c * Q term. For samples 5,
    // 6, 7, 8 with start 0, a = 1, b = 3 and c = 1: (70 - 5) - 1 * (26 - 5) = 44, as the sliding
    // sum gives.
    const std::uint32_t sum = hiP_[k] - loP_[k] - static_cast<std::uint32_t>(c) * (hiQ_[k] - loQ_[k]);
    const bool named = std::any_of(entries_.begin(), entries_.end(), [&](const AccurateRipTrackEntry& entry) {
      return entry.confidence != 0 && entry.crc == sum;
    });
    if (!named) continue;
    // The track's samples at this correction, those past the audio's ends (left out by the
    // skips) as zeros.
    AccurateRip both(samples_, first_, last_);
    const std::int64_t from = start_ + c;
    for (std::int64_t at = from; at < from + samples_;) {
      // At most 15876 samples are rebuilt at a time, so memory stays bounded however long the
      // track is.
      const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(kPieceSamples), from + samples_ - at);
      piece.assign(static_cast<std::size_t>(count) * 4, 0);
      const std::int64_t in = std::max<std::int64_t>(at, 0);
      const std::int64_t out = std::min(at + count, held_);
      if (in < out) {
        // Only samples from 0 up to held_ are asked for. A piece starting at -10 keeps its first
        // 40 bytes zero and is filled from sample 0 on.
        readBack(in, std::span(piece).subspan(static_cast<std::size_t>(in - at) * 4, static_cast<std::size_t>(out - in) * 4));
      }
      both.Add(piece);
      at += count;
    }
    int version = 1;
    const int confidence = ConfidenceOf(entries_, both.V1(), both.V2(), version);
    matches.push_back({static_cast<std::int32_t>(c), version, confidence});
  }
  return matches;
}

std::vector<OffsetMatch> OtherOffsetMatches(const OffsetSearchTrack& track,
                                            std::span<const AccurateRipTrackEntry> entries, std::int32_t maxShift) {
  std::vector<OffsetMatch> matches = FindOffsetMatches(track, entries, maxShift);
  std::erase_if(matches, [](const OffsetMatch& match) { return match.offset == 0; });
  return matches;
}

std::vector<AccurateRipTrackEntry> EntriesOfTrack(const AccurateRipResponse& response, int trackIndex) {
  std::vector<AccurateRipTrackEntry> entries;
  // A track that is not found may come as index -1, and has no entries.
  if (trackIndex < 0) return entries;
  for (const AccurateRipPressing& pressing : response.pressings) {
    const auto index = static_cast<std::size_t>(trackIndex);
    // Pressings may list fewer tracks than the index needs; those are passed over.
    if (index < pressing.tracks.size() && pressing.tracks[index].confidence != 0) {
      entries.push_back(pressing.tracks[index]);
    }
  }
  return entries;
}

std::vector<AgreedOffset> AgreeOnOffsets(std::span<const TrackOffsetMatches> tracks, int tracksNeeded) {
  std::map<std::int32_t, AgreedOffset> byOffset;
  for (const TrackOffsetMatches& track : tracks) {
    for (const OffsetMatch& match : track.matches) {
      AgreedOffset& agreed = byOffset[match.offset];
      agreed.offset = match.offset;
      // The first track sets the confidence, as the minimum with the initial 0 would stay 0; this
      // must therefore precede the push_back. Confidences 12 and 5 leave 5.
      agreed.confidence = agreed.tracks.empty() ? match.confidence : std::min(agreed.confidence, match.confidence);
      agreed.tracks.push_back(track.track);
    }
  }
  std::vector<AgreedOffset> agreed;
  for (auto& [offset, entry] : byOffset) {
    if (static_cast<int>(entry.tracks.size()) >= tracksNeeded) agreed.push_back(std::move(entry));
  }
  // The map yields offsets in ascending order and the sort is stable, so full ties keep the lower
  // offset first.
  std::stable_sort(agreed.begin(), agreed.end(), [](const AgreedOffset& x, const AgreedOffset& y) {
    if (x.tracks.size() != y.tracks.size()) return x.tracks.size() > y.tracks.size();
    return x.confidence > y.confidence;
  });
  return agreed;
}

}  // namespace pelorin::ripper
