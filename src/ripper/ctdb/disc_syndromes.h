// What the CUETools database knows of a disc's audio, computed from a rip: the syndromes of its
// Reed-Solomon columns. The audio (from the first audio track's start to the last one's end) is a
// stream of 16-bit little-endian words; word i belongs to column i mod kStrideWords. The first
// stride of words and the last stride and what is left over are outside the code (there the
// drives' offsets differ), so the protected region is `Rows()` whole rows starting at word
// kStrideWords. A column's first row is the coefficient of the highest power, and its syndrome j
// is that polynomial at α^j: a rip's syndromes minus the database's are the syndromes of the
// rip's errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pelorin::ripper::ctdb {

inline constexpr int kStrideWords = 10 * 588 * 2;  // ten frames of stereo samples
inline constexpr int kMaxParityWords = 16;         // the most syndromes a column has in the database

// The region's rows for a stream of `words`; below 1 the disc is too short for the database.
std::int64_t RegionRows(std::int64_t words);

class DiscSyndromes {
 public:
  std::int64_t Words() const { return words_; }
  std::int64_t Rows() const { return RegionRows(words_); }

  // The kMaxParityWords syndromes of the region's column `column`, the region moved by
  // `shiftWords` (|shiftWords| < kStrideWords): the region a rip read that many words later in
  // its stream than the database's.
  void RegionColumn(int column, int shiftWords, std::span<std::uint16_t, kMaxParityWords> out) const;

 private:
  friend class SyndromeAccumulator;
  std::int64_t words_ = 0;
  std::vector<std::uint16_t> grid_;   // the whole stream's columns: kMaxParityWords each
  std::vector<std::uint16_t> head_;   // the stream's first 3 strides of words
  std::vector<std::uint16_t> tail_;   // its last 4 strides of words, the last at the back
};

// Takes a rip's audio in pieces of any size, in order, and keeps only the columns' remainders
// and the words near both ends: a whole disc never has to be in memory.
class SyndromeAccumulator {
 public:
  SyndromeAccumulator();
  void Add(std::span<const std::uint8_t> pcm);  // 16-bit little-endian samples
  DiscSyndromes Finish() &&;

 private:
  void AddWord(std::uint16_t word);
  std::vector<std::uint16_t> registers_;  // per column, the remainder by the code's generator
  std::vector<std::uint16_t> head_;
  std::vector<std::uint16_t> tailRing_;
  std::size_t ringAt_ = 0;  // where the next word goes in tailRing_
  std::int64_t words_ = 0;
  int column_ = 0;
  bool oddByte_ = false;
  std::uint8_t pendingByte_ = 0;
};

// Words `shiftWords` into the stream where the region starts, and its length in bytes: what the
// database's whole-disc CRC covers.
struct ByteRange {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};
ByteRange RegionBytes(std::int64_t words, int shiftWords);

}  // namespace pelorin::ripper::ctdb
