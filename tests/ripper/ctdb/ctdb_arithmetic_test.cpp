// The database's arithmetic: the field, the decoder of one column, the syndromes of a stream
// taken in pieces, the placing of an entry and the repair, each against the slow reference.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <random>

#include "ripper/ctdb/ctdb_verify.h"
#include "ripper/ctdb/galois16.h"
#include "ripper/ctdb/reed_solomon_decoder.h"
#include "ripper/ctdb/ctdb_reference.h"

namespace pelorin::ripper::ctdb {
namespace {

using testing::Bytes;
using testing::RandomWords;
using testing::ReferenceColumn;

// Feeds the stream in pieces of the given number of bytes, which must not be 0, or the loop would
// not advance. An odd size splits 16-bit words between calls, and the last piece may be shorter.
// Finish consumes the accumulator, hence the move.
DiscSyndromes SyndromesOf(const std::vector<std::uint16_t>& words, std::size_t piece) {
  const auto bytes = Bytes(words);
  SyndromeAccumulator accumulator;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    accumulator.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
  }
  return std::move(accumulator).Finish();
}

TEST(CtdbField, MultiplicationAndDivisionAreInverseAndTheGeneratorSpansTheGroup) {
  const Galois16& gf = Galois16::Field();
  EXPECT_EQ(gf.Exp(0), 1);
  EXPECT_EQ(gf.Exp(16), 0x100B);  // x^16 reduced by the field polynomial
  EXPECT_EQ(gf.Exp(Galois16::kOrder), 1);
  for (std::uint32_t a : {1u, 2u, 0x1234u, 0xFFFFu}) {
    for (std::uint32_t b : {1u, 3u, 0x8000u, 0xBEEFu}) {
      const auto product = gf.Mul(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
      EXPECT_EQ(gf.Div(product, static_cast<std::uint16_t>(b)), a);
    }
  }
}

// Errors placed in a column of `length` symbols, their syndromes computed from the error
// polynomial directly, then decoded.
TEST(CtdbDecoder, FindsUpToHalfTheSyndromesOfErrorsAndRefusesMore) {
  const Galois16& gf = Galois16::Field();
  constexpr int kLength = 27000;  // the rows of a 60-minute disc
  std::mt19937 random(7);
  for (const int count : {1, 2, 5, 8, 9, 12}) {
    std::vector<SymbolError> placed;
    std::vector<int> indexes;
    // Draws until the positions are distinct: two errors in one place would merge into one, and
    // the case would hold fewer than count.
    while (static_cast<int>(indexes.size()) < count) {
      const int index = static_cast<int>(random() % kLength);
      if (std::find(indexes.begin(), indexes.end(), index) == indexes.end()) indexes.push_back(index);
    }
    // The results are compared place by place, so the decoder has to return them in ascending
    // order of index.
    std::sort(indexes.begin(), indexes.end());
    // From 1 to 65535, as a difference of 0 would be no error.
    for (int index : indexes) placed.push_back({index, static_cast<std::uint16_t>(1 + random() % 65535)});
    std::vector<std::uint16_t> syndromes(kMaxParityWords, 0);
    for (int j = 0; j < kMaxParityWords; ++j) {
      // Symbol i enters syndrome j with the exponent j * (length - 1 - i): the last symbol gets 0,
      // the first up to 15 * 26999 = 404985. That is beyond the 65535 nonzero elements of the
      // field, so MulExp has to take exponents past one full cycle.
      for (const auto& e : placed) syndromes[static_cast<std::size_t>(j)] ^= gf.MulExp(e.difference, j * (kLength - 1 - e.index));
    }
    // Each error has two unknowns, position and difference, so 16 syndromes settle 8 errors at
    // most.
    const auto decoded = DecodeColumn(syndromes, kLength, kMaxParityWords / 2);
    if (count <= kMaxParityWords / 2) {
      ASSERT_TRUE(decoded) << count << " errors";
      ASSERT_EQ(decoded->size(), placed.size());
      for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ((*decoded)[i].index, placed[i].index);
        EXPECT_EQ((*decoded)[i].difference, placed[i].difference);
      }
    } else {
      EXPECT_FALSE(decoded) << count << " errors must not be guessed at";
    }
  }
  // Zero syndromes mean an undamaged column: a result with an empty list, not the missing result
  // of a failed decoding.
  EXPECT_TRUE(DecodeColumn(std::vector<std::uint16_t>(16, 0), kLength, 8)->empty());
}

TEST(CtdbSyndromes, AStreamInAnyPiecesGivesTheReferenceColumnsAtEveryShift) {
  // Five strides and some over: three region rows, and a last stride of leftovers.
  const auto words = RandomWords(5 * kStrideWords + 1234, 11);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4095}, std::size_t{1} << 20}) {
    const DiscSyndromes syndromes = SyndromesOf(words, piece);
    ASSERT_EQ(syndromes.Rows(), 3);
    for (const int column : {0, 1, 617, kStrideWords - 1}) {
      // Shifts close to a stride in both directions carry columns past the edge of their row.
      for (const int shift : {0, 2, -2, 1, -1, kStrideWords - 1, -(kStrideWords - 1), 5000}) {
        std::array<std::uint16_t, kMaxParityWords> got{};
        syndromes.RegionColumn(column, shift, got);
        const auto want = ReferenceColumn(words, column, shift);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), got.begin()))
            << "piece " << piece << ", column " << column << ", shift " << shift;
      }
    }
  }
}

// A disc the database knows, and a rip of it read `shift` samples late (its stream starts that
// much earlier on the disc: the entry's audio sits later in it).
struct ShiftedRip {
  std::vector<std::uint16_t> disc, rip;
  CtdbEntry entry;
};

ShiftedRip MakeRip(int shiftSamples, std::size_t words, unsigned seed) {
  // Room for the shift on both sides, filled with random audio: twice the shift must stay within
  // these two strides, or the copy into rip would run outside whole.
  const std::size_t margin = 2 * kStrideWords;
  const auto whole = RandomWords(words + 2 * margin, seed);
  ShiftedRip made;
  made.disc.assign(whole.begin() + static_cast<std::ptrdiff_t>(margin), whole.begin() + static_cast<std::ptrdiff_t>(margin + words));
  // A sample is two words. With a shift of 30 the rip starts 60 words earlier, so word w of the
  // disc is word w + 60 of the rip.
  const auto start = static_cast<std::ptrdiff_t>(margin) - 2 * shiftSamples;
  made.rip.assign(whole.begin() + start, whole.begin() + start + static_cast<std::ptrdiff_t>(words));
  made.entry.strideSamples = kCtdbStrideSamples;
  made.entry.parityWords = kMaxParityWords;
  made.entry.firstColumn = ReferenceColumn(made.disc, 0, 0);
  const auto bytes = Bytes(made.disc);
  const ByteRange region = RegionBytes(static_cast<std::int64_t>(words), 0);
  made.entry.crc = static_cast<std::uint32_t>(crc32(0, bytes.data() + region.offset, static_cast<uInt>(region.length)));
  return made;
}

std::uint32_t CrcAt(const std::vector<std::uint16_t>& words, int shiftSamples) {
  // The shift moves the checked region along the stream. Giving 1001 bytes first splits a word
  // between the two calls, which must not change the value.
  RegionCrc crc(static_cast<std::int64_t>(words.size()), shiftSamples);
  const auto bytes = Bytes(words);
  crc.Add(std::span(bytes).first(1001));
  crc.Add(std::span(bytes).subspan(1001));
  return crc.Value();
}

TEST(CtdbPlacing, AnEntryIsFoundAtTheShiftItWasReadAtAndItsCrcHoldsThere) {
  // Both ends of the allowed range are included, so a search that stops one short fails.
  for (const int shift : {0, 1, -1, 30, -667, kMaxShiftSamples, -kMaxShiftSamples}) {
    const ShiftedRip made = MakeRip(shift, 6 * kStrideWords + 100, 3);
    const auto placed = PlaceEntry(SyndromesOf(made.rip, 65536), made.entry);
    ASSERT_TRUE(placed) << shift;
    EXPECT_EQ(placed->shiftSamples, shift);
    EXPECT_EQ(placed->firstColumnErrors, 0);
    EXPECT_EQ(CrcAt(made.rip, shift), made.entry.crc) << shift;
  }
}

TEST(CtdbPlacing, AnotherDiscOrAnotherStrideIsNotPlaced) {
  const ShiftedRip made = MakeRip(0, 6 * kStrideWords, 5);
  const auto other = RandomWords(made.rip.size(), 99);
  EXPECT_FALSE(PlaceEntry(SyndromesOf(other, 65536), made.entry));
  CtdbEntry strided = made.entry;
  // The audio is the rip's own, but columns of another stride are made of other words and cannot
  // be compared.
  strided.strideSamples = 4096;
  EXPECT_FALSE(PlaceEntry(SyndromesOf(made.rip, 65536), strided));
}

CtdbParity ParityOf(const std::vector<std::uint16_t>& disc) {
  CtdbParity parity;
  parity.rows = kMaxParityWords;
  // Columns lie one after another, each with its 16 syndromes: column 40 starts at 640.
  parity.syndromes.assign(static_cast<std::size_t>(kStrideWords) * kMaxParityWords, 0);
  for (int c = 0; c < kStrideWords; ++c) {
    const auto column = ReferenceColumn(disc, c, 0);
    std::copy(column.begin(), column.end(), parity.syndromes.begin() + static_cast<std::ptrdiff_t>(c) * kMaxParityWords);
  }
  return parity;
}

// Damage of several sizes and places, in the region of a rip read at a shift: each repaired rip
// equals the disc word for word, and its CRC is the entry's again.
TEST(CtdbRepair, DamageUpToTheParitysLimitIsRepairedToTheDiscsWords) {
  constexpr std::int64_t kRows = 70;
  // The region leaves out the first stride and, at the end, another stride with the leftovers, so
  // 72 strides and 4321 words give 70 rows.
  const std::size_t words = static_cast<std::size_t>(kRows + 2) * kStrideWords + 4321;
  struct Damage {
    const char* what;
    int shift;
    std::int64_t from;  // words into the region
    std::int64_t count;
    // The last word hit, from + (count - 1) * step, has to lie inside the region, the part the
    // parity covers.
    std::int64_t step;
  };
  const Damage damages[] = {
      {"one word", -123, 5, 1, 1},
      {"a frame", -123, 3 * kStrideWords + 77, 1176, 1},
      {"seven strides in a row, read at another offset", 2000, 1 * kStrideWords + 10, 7 * kStrideWords, 1},
      {"eight strides in a row: eight words of every column", 0, 30 * kStrideWords + 10, 8 * kStrideWords, 1},
      {"a word every 97", -123, 0, kRows * kStrideWords / 97, 97},
      {"the region's last word", 1, kRows * kStrideWords - 1, 1, 1},
  };
  // The disc is the same whatever the shift a rip of it was read at.
  const CtdbParity parity = ParityOf(MakeRip(0, words, 21).disc);
  for (const auto& damage : damages) {
    const ShiftedRip made = MakeRip(damage.shift, words, 21);
    // The region begins one stride into the disc, and in the rip it moves by two words for each
    // sample of shift: at -123 it starts 246 words before that.
    const std::int64_t regionStart = kStrideWords + 2 * damage.shift;
    auto rip = made.rip;
    for (std::int64_t i = 0; i < damage.count; ++i) {
      // XOR with a nonzero value changes each word, and the same difference applied again restores
      // it, which is how the fixes work too.
      rip[static_cast<std::size_t>(regionStart + damage.from + i * damage.step)] ^= 0x5A5A;
    }
    const DiscSyndromes syndromes = SyndromesOf(rip, 100000);
    // Placing has to cope with damage in the first column: the eight strides in a row hit it eight
    // times, the most that 16 syndromes can settle.
    const auto placed = PlaceEntry(syndromes, made.entry);
    ASSERT_TRUE(placed) << damage.what;
    EXPECT_EQ(placed->shiftSamples, damage.shift) << damage.what;
    EXPECT_NE(CrcAt(rip, damage.shift), made.entry.crc) << damage.what;
    const auto fixes = PlanRepair(syndromes, parity, *placed);
    ASSERT_TRUE(fixes.Ok()) << damage.what << ": " << fixes.Error();
    EXPECT_EQ(static_cast<std::int64_t>(fixes->size()), damage.count) << damage.what;
    // fix.word counts from the start of the rip, shift included, so regionStart is not added.
    for (const auto& fix : *fixes) rip[static_cast<std::size_t>(fix.word)] ^= fix.difference;
    EXPECT_EQ(rip, made.rip) << damage.what;
    EXPECT_EQ(CrcAt(rip, damage.shift), made.entry.crc) << damage.what;
  }
}

TEST(CtdbRepair, DamageJustPastTheLimitIsRefusedWithNoChange) {
  const ShiftedRip made = MakeRip(0, 70 * kStrideWords, 22);
  const CtdbParity parity = ParityOf(made.disc);
  auto rip = made.rip;
  // Nine words of column 40: one more than sixteen syndromes can place.
  for (int r = 0; r < 9; ++r) rip[static_cast<std::size_t>(kStrideWords + r * kStrideWords + 40)] ^= 0x0101;
  const DiscSyndromes syndromes = SyndromesOf(rip, 100000);
  // Set by hand: the rip is unshifted and the damage misses column 0, so the refusal tested is the
  // repair's and not the placing's.
  const CtdbPlacement placement{0, 0};
  const auto fixes = PlanRepair(syndromes, parity, placement);
  ASSERT_FALSE(fixes.Ok());
  EXPECT_NE(fixes.Error().find("more than 8 damaged words"), std::string::npos) << fixes.Error();
}

}  // namespace
}  // namespace pelorin::ripper::ctdb
