// The database's side of the tests: what a submitter's client computes from a disc's audio, done
// the slow, obvious way (each region column evaluated at each root by Horner's rule), so that
// the ripper's streaming arithmetic is checked against an independent one.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ripper/ctdb/disc_syndromes.h"
#include "ripper/ctdb/galois16.h"

namespace pelorin::ripper::ctdb::testing {

inline std::vector<std::uint16_t> RandomWords(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint16_t> words(count);
  for (auto& w : words) w = static_cast<std::uint16_t>(random());
  return words;
}

inline std::vector<std::uint8_t> Bytes(const std::vector<std::uint16_t>& words) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(words.size() * 2);
  for (const auto w : words) {
    bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return bytes;
}

// Syndrome j (below `count`) of region column `column` of `words`, the region starting
// `shiftWords` after its place.
inline std::vector<std::uint16_t> ReferenceColumn(const std::vector<std::uint16_t>& words, int column,
                                                  int shiftWords, int count = kMaxParityWords) {
  const Galois16& gf = Galois16::Field();
  const std::int64_t rows = RegionRows(static_cast<std::int64_t>(words.size()));
  std::vector<std::uint16_t> out(static_cast<std::size_t>(count), 0);
  for (int j = 0; j < count; ++j) {
    std::uint16_t value = 0;
    for (std::int64_t r = 0; r < rows; ++r) {
      value = static_cast<std::uint16_t>(gf.MulExp(value, j) ^
                                         words[static_cast<std::size_t>(kStrideWords + shiftWords + r * kStrideWords + column)]);
    }
    out[static_cast<std::size_t>(j)] = value;
  }
  return out;
}

// The parity file the database serves for `words`: row j holds syndrome j of every column.
inline std::string ReferenceParityFile(const std::vector<std::uint16_t>& words, int rowsCount) {
  std::vector<std::uint16_t> file(static_cast<std::size_t>(rowsCount) * kStrideWords);
  for (int c = 0; c < kStrideWords; ++c) {
    const auto column = ReferenceColumn(words, c, 0, rowsCount);
    for (int j = 0; j < rowsCount; ++j) file[static_cast<std::size_t>(j) * kStrideWords + c] = column[static_cast<std::size_t>(j)];
  }
  const auto bytes = Bytes(file);
  return {bytes.begin(), bytes.end()};
}

}  // namespace pelorin::ripper::ctdb::testing
