// The offset search against the checksum class itself: whatever offset a pressing's entry was
// taken at, the one pass over the audio names it, and nothing else; the streamed search, fed the
// audio in pieces, names what the search over the whole audio names.
#include "ripper/offset/offset_match.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ripper/accuraterip/accurate_rip_checksums.h"

namespace pelorin::ripper {
namespace {

std::vector<std::uint8_t> Noise(std::size_t samples, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(samples * 4);
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

struct Sums {
  std::uint32_t v1 = 0;
  std::uint32_t v2 = 0;
};

// The checksums of the track read `offset` samples later, by the checksum class, with zeros for
// samples beyond the audio (which the window must not count for the case to be searchable).
Sums ChecksumsAt(const OffsetSearchTrack& track, std::int32_t offset) {
  std::vector<std::uint8_t> slice(std::size_t{track.trackSamples} * 4, 0);
  for (std::uint32_t i = 0; i < track.trackSamples; ++i) {
    const std::int64_t at = std::int64_t{track.trackStart} + offset + i;
    if (at >= 0 && static_cast<std::size_t>(at) * 4 < track.audio.size()) {
      std::copy_n(track.audio.begin() + at * 4, 4, slice.begin() + i * 4);
    }
  }
  AccurateRip sums(track.trackSamples, track.firstAudioTrack, track.lastAudioTrack);
  sums.Add(slice);
  return {sums.V1(), sums.V2()};
}

std::vector<std::int32_t> Offsets(const std::vector<OffsetMatch>& matches) {
  std::vector<std::int32_t> offsets;
  for (const auto& match : matches) offsets.push_back(match.offset);
  return offsets;
}

// The streamed search of the same track, its audio handed over in pieces that cut samples.
std::vector<OffsetMatch> Streamed(const OffsetSearchTrack& track, std::span<const AccurateRipTrackEntry> entries,
                                  std::int32_t maxOffset) {
  StreamedOffsetSearch search(track.trackStart, track.trackSamples, track.firstAudioTrack, track.lastAudioTrack,
                              {entries.begin(), entries.end()}, maxOffset);
  std::size_t at = 0;
  for (std::size_t piece = 1; at < track.audio.size(); piece = piece * 7 % 65537 + 3) {
    const std::size_t take = std::min(piece, track.audio.size() - at);
    search.Add(track.audio.subspan(at, take));
    at += take;
  }
  return search.Matches([&](std::int64_t first, std::span<std::uint8_t> into) {
    std::copy_n(track.audio.begin() + first * 4, into.size(), into.begin());
  });
}

constexpr std::uint32_t kTrack = 588 * 40;
constexpr std::uint32_t kMargin = 5880;

TEST(RipperOffsetFinderTest, EveryOffsetAnEntryWasTakenAtIsFoundInOnePass) {
  const auto audio = Noise(kTrack + 2 * kMargin, 11);
  const struct {
    const char* what;
    std::uint32_t trackStart;
    std::size_t heldSamples;  // of the audio, from its start
    bool first;
    bool last;
    std::vector<std::int32_t> planted;
    std::vector<std::int32_t> found;
  } cases[] = {
      {"inside the disc", kMargin, kTrack + 2 * kMargin, false, false,
       {-5880, -1164, -1, 0, 6, 667, 5880}, {-5880, -1164, -1, 0, 6, 667, 5880}},
      // Read from the disc's first frame: the first 2939 samples are not counted, so the window
      // may start that far before the audio's first sample, and no further.
      {"the first track", 0, kTrack + kMargin, true, false, {-2940, -2939, 0, 5880}, {-2939, 0, 5880}},
      {"the last track", kMargin, kMargin + kTrack, false, true, {-5880, 2940, 2941}, {-5880, 2940}},
      {"a one-track disc", 0, kTrack, true, true, {-2939, 0, 2940, 2941}, {-2939, 0, 2940}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const OffsetSearchTrack track{.audio = std::span(audio).first(c.heldSamples * 4),
                                  .trackStart = c.trackStart,
                                  .trackSamples = kTrack,
                                  .firstAudioTrack = c.first,
                                  .lastAudioTrack = c.last};
    std::vector<AccurateRipTrackEntry> entries;
    for (const std::int32_t offset : c.planted) entries.push_back({3, ChecksumsAt(track, offset).v1, 0});
    const auto matches = FindOffsetMatches(track, entries, 5880);
    EXPECT_EQ(Offsets(matches), c.found);
    EXPECT_EQ(Streamed(track, entries, 5880), matches);
    for (const auto& match : matches) {
      EXPECT_EQ(match.version, 1);
      EXPECT_EQ(match.confidence, 3);
    }
  }
}

TEST(RipperOffsetFinderTest, AMatchSaysWhichVersionAndHowManyBackIt) {
  const auto audio = Noise(kTrack + 2 * kMargin, 12);
  const OffsetSearchTrack track{.audio = audio, .trackStart = kMargin, .trackSamples = kTrack};
  const Sums at667 = ChecksumsAt(track, 667);
  const Sums at30 = ChecksumsAt(track, 30);
  const std::vector<AccurateRipTrackEntry> entries{
      {4, at667.v1, 0}, {9, at667.v2, 0}, {2, at30.v1, 0},
      {0, ChecksumsAt(track, -5).v1, 0},  // no submission behind it
  };
  EXPECT_EQ(FindOffsetMatches(track, entries, 5880),
            (std::vector<OffsetMatch>{{30, 1, 2}, {667, 2, 13}}));
  EXPECT_EQ(Streamed(track, entries, 5880), (std::vector<OffsetMatch>{{30, 1, 2}, {667, 2, 13}}));
  // The search goes no wider than asked.
  EXPECT_EQ(Offsets(FindOffsetMatches(track, entries, 666)), (std::vector<std::int32_t>{30}));
  // A ripped track, given with the room around it, matches at its own place and 637 samples on.
  const OffsetSearchTrack ripped{.audio = audio, .trackStart = kMargin + 30, .trackSamples = kTrack};
  EXPECT_EQ(OtherOffsetMatches(ripped, entries, 5880), (std::vector<OffsetMatch>{{637, 2, 13}}));
  // A last track that is all skip counts nothing, and matches nothing.
  const OffsetSearchTrack tiny{.audio = audio, .trackStart = 0, .trackSamples = 2940, .lastAudioTrack = true};
  EXPECT_TRUE(FindOffsetMatches(tiny, std::vector<AccurateRipTrackEntry>{{1, 0, 0}}, 5880).empty());
  EXPECT_TRUE(Streamed(tiny, std::vector<AccurateRipTrackEntry>{{1, 0, 0}}, 5880).empty());
}

TEST(RipperOffsetFinderTest, EachTracksEntriesComeFromEveryPressing) {
  AccurateRipResponse response;
  response.pressings = {{1, 2, 3, {{5, 0xA1, 0}, {0, 0xA2, 0}}}, {1, 2, 3, {{7, 0xB1, 0}, {2, 0xB2, 0}}}};
  const auto crcs = [&](int index) {
    std::vector<std::uint32_t> out;
    for (const auto& entry : EntriesOfTrack(response, index)) out.push_back(entry.crc);
    return out;
  };
  EXPECT_EQ(crcs(0), (std::vector<std::uint32_t>{0xA1, 0xB1}));
  EXPECT_EQ(crcs(1), (std::vector<std::uint32_t>{0xB2}));
  EXPECT_TRUE(crcs(2).empty());
  EXPECT_TRUE(crcs(-1).empty());
}

TEST(RipperOffsetFinderTest, AnOffsetStandsOnlyWhereEnoughTracksAgree) {
  const std::vector<TrackOffsetMatches> tracks{
      {2, {{667, 2, 10}, {700, 1, 1}}},
      {3, {{667, 2, 6}, {-30, 1, 20}}},
      {4, {{-30, 1, 25}, {667, 1, 8}}},
  };
  EXPECT_EQ(AgreeOnOffsets(tracks, 2),
            (std::vector<AgreedOffset>{{667, {2, 3, 4}, 6}, {-30, {3, 4}, 20}}));
  EXPECT_EQ(AgreeOnOffsets(tracks, 3), (std::vector<AgreedOffset>{{667, {2, 3, 4}, 6}}));
  EXPECT_EQ(AgreeOnOffsets(std::span(tracks).first(1), 1),
            (std::vector<AgreedOffset>{{667, {2}, 10}, {700, {2}, 1}}));
}

}  // namespace
}  // namespace pelorin::ripper
