// Judging a rip by a database entry: where the entry's audio sits in the rip (its shift), and,
// when the rip differs from it, which words to change so that it does not.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ripper/ctdb/ctdb_lookup.h"
#include "ripper/ctdb/ctdb_response.h"
#include "ripper/ctdb/disc_syndromes.h"
#include "ripper/result.h"

namespace pelorin::ripper::ctdb {

// The shifts an entry is looked for at, in samples either way: under one stride of words.
inline constexpr int kMaxShiftSamples = kStrideWords / 2 - 1;

struct CtdbPlacement {
  // The entry's audio starts this many samples later in the rip than the rip's own start: 0 for a
  // rip read with the same offset correction as the entry's.
  int shiftSamples = 0;
  // Words of the first column the rip differs in there: 0 when that column agrees.
  int firstColumnErrors = 0;
};

// The shift whose first column agrees with the entry's, the one nearest 0 when several do; else
// the one a few errors explain, the fewest; nothing when no shift fits, or the entry was made
// with another stride or is for audio of another length than `rip`'s.
std::optional<CtdbPlacement> PlaceEntry(const DiscSyndromes& rip, const CtdbEntry& entry);

// The region's CRC-32 as the database takes it, fed the rip's audio in order, and each track's
// part of it: the region cut where each track after the first starts, moved by the same shift,
// as an entry's trackcrcs are made.
class RegionCrc {
 public:
  // `trackStarts`: in words of the stream, each audio track's start after the first.
  RegionCrc(std::int64_t words, int shiftSamples, const std::vector<std::int64_t>& trackStarts = {});
  void Add(std::span<const std::uint8_t> pcm);
  std::uint32_t Value() const { return crc_; }
  // One a track, the first audio track's first.
  const std::vector<std::uint32_t>& Tracks() const { return tracks_; }

 private:
  std::int64_t begin_ = 0, end_ = 0, at_ = 0;  // bytes of the stream
  std::uint32_t crc_ = 0;
  std::vector<std::int64_t> cuts_;  // bytes of the stream where each track's part ends
  std::vector<std::uint32_t> tracks_;
};

struct WordFix {
  std::int64_t word = 0;        // in the rip's stream of 16-bit words
  std::uint16_t difference = 0;  // xor this into the word
};

// The changes that make the rip's region equal to the entry's at `placement`, from the entry's
// parity: a column can lose at most half its syndromes' count of words; a rip damaged past that
// in any column gets a reason and no changes. The caller confirms the result by the entry's CRC
// before anything is written.
Result<std::vector<WordFix>> PlanRepair(const DiscSyndromes& rip, const CtdbParity& parity,
                                        const CtdbPlacement& placement);

}  // namespace pelorin::ripper::ctdb
