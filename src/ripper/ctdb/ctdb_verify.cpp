/*
 * Compares a rip with a database entry through syndromes, which stand for columns of words one
 * stride apart. PlaceEntry tries shifts on column 0 alone; PlanRepair takes the placement found
 * and the entry's full parity and lists the words to change. RegionCrc computes the checksums of
 * the region at a given shift while the audio streams past. Shifts are in samples throughout, a
 * sample being two words and a word two bytes.
 */
#include "ripper/ctdb/ctdb_verify.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ripper/ctdb/reed_solomon_decoder.h"

namespace pelorin::ripper::ctdb {

namespace {

using Column = std::array<std::uint16_t, kMaxParityWords>;

// A column of few rows differs from any other in few words: on audio that short, only an exact
// agreement places an entry, and no repair is tried (it would rewrite the rip into the entry).
constexpr int kMinRowsPerSyndrome = 4;

}  // namespace

std::optional<CtdbPlacement> PlaceEntry(const DiscSyndromes& rip, const CtdbEntry& entry) {
  if (entry.strideSamples != kCtdbStrideSamples || entry.firstColumn.empty() || rip.Rows() < 1) return std::nullopt;
  const int count = static_cast<int>(entry.firstColumn.size());
  const auto rows = static_cast<int>(rip.Rows());
  std::optional<CtdbPlacement> best;
  Column column{};
  std::vector<std::uint16_t> difference(static_cast<std::size_t>(count));
  // Outwards from 0, so that of two shifts that both agree (a disc of silence) the nearer wins.
  for (int step = 0; step <= 2 * kMaxShiftSamples; ++step) {
    // Steps 0, 1, 2, 3, 4 give shifts 0, -1, 1, -2, 2.
    const int shift = (step % 2 == 0) ? step / 2 : -(step + 1) / 2;
    rip.RegionColumn(0, 2 * shift, column);
    bool agrees = true;
    for (int j = 0; j < count; ++j) {
      // Syndromes are linear, so the xor of two columns' syndromes is the syndrome of their
      // difference. The decoder therefore sees only the wrong words, never the audio.
      difference[static_cast<std::size_t>(j)] = column[static_cast<std::size_t>(j)] ^ entry.firstColumn[static_cast<std::size_t>(j)];
      agrees = agrees && difference[static_cast<std::size_t>(j)] == 0;
    }
    if (agrees) return CtdbPlacement{shift, 0};
    // Goes on rather than returning, since a later shift may still agree exactly. Eight syndromes
    // need at least 32 rows to get past this.
    if (rows < kMinRowsPerSyndrome * count) continue;
    // At the rip's own shift, where the entry is expected, every error the column can place is
    // believed; elsewhere one fewer, so that chance never moves a rip.
    int limit = shift == 0 ? count / 2 : count / 2 - 1;
    // A later shift must explain the column with fewer errors than the best so far, so a tie stays
    // with the earlier one. With eight syndromes the limit is 4 at shift 0 and 3 elsewhere; after
    // a fit with 2 errors it is 1. An exact agreement further out still wins over any of these.
    if (best) limit = std::min(limit, best->firstColumnErrors - 1);
    if (limit < 1) continue;
    const auto errors = DecodeColumn(difference, rows, limit);
    if (errors && !errors->empty()) best = CtdbPlacement{shift, static_cast<int>(errors->size())};
  }
  return best;
}

RegionCrc::RegionCrc(std::int64_t words, int shiftSamples, const std::vector<std::int64_t>& trackStarts) {
  const ByteRange range = RegionBytes(words, 2 * shiftSamples);
  begin_ = range.offset;
  end_ = range.offset + range.length;
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  for (const std::int64_t start : trackStarts) {
    // From words to bytes of the stream: a start of 1000 with a shift of 3 samples cuts at 2 *
    // (1000 + 6) = 2012. A cut outside the region moves to its edge, which leaves an empty part
    // with the initial CRC.
    cuts_.push_back(std::clamp<std::int64_t>(2 * (start + 2 * shiftSamples), begin_, end_));
  }
  // The last track runs to the region's end, so there is one part more than there are starts.
  cuts_.push_back(end_);
  tracks_.assign(cuts_.size(), crc_);
}

// Pieces may be of differing sizes but must follow each other without gaps, as at_ is the only
// record of the position. Each CRC takes just the overlap of its range with the piece: for a
// region from 100 to 500, a piece covering 80 to 180 adds its last 80 bytes.
void RegionCrc::Add(std::span<const std::uint8_t> pcm) {
  const std::int64_t pieceEnd = at_ + static_cast<std::int64_t>(pcm.size());
  auto crcOf = [&](std::uint32_t crc, std::int64_t first, std::int64_t end) {
    const std::int64_t from = std::max(first, at_);
    const std::int64_t to = std::min(end, pieceEnd);
    if (from >= to) return crc;
    return static_cast<std::uint32_t>(crc32(crc, pcm.data() + (from - at_), static_cast<uInt>(to - from)));
  };
  crc_ = crcOf(crc_, begin_, end_);
  std::int64_t first = begin_;
  // Each part begins where the one before it ended, so the cuts have to be in rising order.
  for (std::size_t i = 0; i < cuts_.size(); ++i) {
    tracks_[i] = crcOf(tracks_[i], first, cuts_[i]);
    first = cuts_[i];
  }
  at_ = pieceEnd;
}

Result<std::vector<WordFix>> PlanRepair(const DiscSyndromes& rip, const CtdbParity& parity,
                                        const CtdbPlacement& placement) {
  using R = Result<std::vector<WordFix>>;
  if (parity.rows < 2 || parity.syndromes.size() < static_cast<std::size_t>(kStrideWords) * kMaxParityWords) {
    return R::Fail("the parity holds too few syndromes");
  }
  if (rip.Rows() < kMinRowsPerSyndrome * parity.rows) return R::Fail("the audio is too short to be repaired");
  const int shiftWords = 2 * placement.shiftSamples;
  const auto rows = static_cast<int>(rip.Rows());
  std::vector<WordFix> fixes;
  Column column{};
  std::vector<std::uint16_t> difference(static_cast<std::size_t>(parity.rows));
  int columnsPastMending = 0;
  for (int c = 0; c < kStrideWords; ++c) {
    rip.RegionColumn(c, shiftWords, column);
    const std::uint16_t* reference = &parity.syndromes[static_cast<std::size_t>(c) * kMaxParityWords];
    bool agrees = true;
    for (int j = 0; j < parity.rows; ++j) {
      difference[static_cast<std::size_t>(j)] = column[static_cast<std::size_t>(j)] ^ reference[j];
      agrees = agrees && difference[static_cast<std::size_t>(j)] == 0;
    }
    if (agrees) continue;
    const auto errors = DecodeColumn(difference, rows, parity.rows / 2);
    if (!errors) {
      // Counting continues through the remaining columns so that the reason can give their total;
      // a single such column discards all fixes.
      ++columnsPastMending;
      continue;
    }
    for (const SymbolError& error : *errors) {
      // The region begins one stride into the stream, moved by the shift. With a shift of 3
      // samples, row 2 of column 5 is word 3 * kStrideWords + 11.
      fixes.push_back({kStrideWords + shiftWords + static_cast<std::int64_t>(error.index) * kStrideWords + c,
                       error.difference});
    }
  }
  if (columnsPastMending > 0) {
    return R::Fail(std::to_string(columnsPastMending) + " of the parity's columns hold more than " +
                   std::to_string(parity.rows / 2) + " damaged words each");
  }
  // Fixes were found column by column, which scatters them over the stream; in word order they can
  // be applied in one pass.
  std::sort(fixes.begin(), fixes.end(), [](const WordFix& a, const WordFix& b) { return a.word < b.word; });
  return fixes;
}

}  // namespace pelorin::ripper::ctdb
