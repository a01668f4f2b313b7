#include "ripper/ctdb/disc_syndromes.h"

#include <array>
#include <cassert>
#include <cstring>

#include "ripper/ctdb/galois16.h"

namespace pelorin::ripper::ctdb {

namespace {

constexpr int kHeadWords = 3 * kStrideWords;
constexpr int kTailWords = 4 * kStrideWords;

// Π (x + α^i) for i < kMaxParityWords without its leading 1, highest power first, and its
// products with every byte value in either half of a word: the generator is linear over GF(2),
// so two look-ups give a symbol's product with all of it.
struct GeneratorTables {
  std::array<std::array<std::uint16_t, kMaxParityWords>, 256> low{};
  std::array<std::array<std::uint16_t, kMaxParityWords>, 256> high{};

  GeneratorTables() {
    const Galois16& gf = Galois16::Field();
    std::vector<std::uint16_t> g{1};  // highest power first
    for (int i = 0; i < kMaxParityWords; ++i) {
      std::vector<std::uint16_t> next(g.size() + 1, 0);
      const std::uint16_t root = gf.Exp(i);
      for (std::size_t j = 0; j < g.size(); ++j) {
        next[j] ^= g[j];
        next[j + 1] ^= gf.Mul(g[j], root);
      }
      g = std::move(next);
    }
    for (int b = 0; b < 256; ++b) {
      for (int j = 0; j < kMaxParityWords; ++j) {
        low[b][j] = gf.Mul(static_cast<std::uint16_t>(b), g[j + 1]);
        high[b][j] = gf.Mul(static_cast<std::uint16_t>(b << 8), g[j + 1]);
      }
    }
  }
};

const GeneratorTables& Tables() {
  static const GeneratorTables tables;
  return tables;
}

}  // namespace

std::int64_t RegionRows(std::int64_t words) { return words / kStrideWords - 2; }

ByteRange RegionBytes(std::int64_t words, int shiftWords) {
  return {2 * (static_cast<std::int64_t>(kStrideWords) + shiftWords),
          2 * RegionRows(words) * kStrideWords};
}

SyndromeAccumulator::SyndromeAccumulator()
    : registers_(static_cast<std::size_t>(kStrideWords) * kMaxParityWords, 0),
      tailRing_(kTailWords, 0) {
  head_.reserve(kHeadWords);
  Tables();
}

void SyndromeAccumulator::AddWord(std::uint16_t word) {
  const GeneratorTables& t = Tables();
  std::uint16_t* reg = &registers_[static_cast<std::size_t>(column_) * kMaxParityWords];
  const std::uint16_t feedback = reg[0] ^ word;
  const auto& low = t.low[feedback & 0xFF];
  const auto& high = t.high[feedback >> 8];
  // Shifted by one word, through a copy the compiler can keep in vector registers.
  std::array<std::uint16_t, kMaxParityWords> shifted{};
  std::memcpy(shifted.data(), reg + 1, (kMaxParityWords - 1) * sizeof(std::uint16_t));
  for (int j = 0; j < kMaxParityWords; ++j) shifted[j] = static_cast<std::uint16_t>(shifted[j] ^ low[j] ^ high[j]);
  std::memcpy(reg, shifted.data(), sizeof shifted);

  if (words_ < kHeadWords) head_.push_back(word);
  tailRing_[ringAt_] = word;
  if (++ringAt_ == tailRing_.size()) ringAt_ = 0;
  ++words_;
  if (++column_ == kStrideWords) column_ = 0;
}

void SyndromeAccumulator::Add(std::span<const std::uint8_t> pcm) {
  std::size_t i = 0;
  if (oddByte_ && !pcm.empty()) {
    AddWord(static_cast<std::uint16_t>(pendingByte_ | (pcm[0] << 8)));
    oddByte_ = false;
    i = 1;
  }
  for (; i + 1 < pcm.size(); i += 2) {
    AddWord(static_cast<std::uint16_t>(pcm[i] | (pcm[i + 1] << 8)));
  }
  if (i < pcm.size()) {
    pendingByte_ = pcm[i];
    oddByte_ = true;
  }
}

DiscSyndromes SyndromeAccumulator::Finish() && {
  const Galois16& gf = Galois16::Field();
  DiscSyndromes result;
  result.words_ = words_;
  result.grid_.assign(registers_.size(), 0);
  // A remainder r (highest power first) gives the column's value at α^x as Σ r_j α^(-x(j+1)):
  // the dividend was the column times x^kMaxParityWords, and a codeword vanishes at each root.
  for (int c = 0; c < kStrideWords; ++c) {
    const std::uint16_t* reg = &registers_[static_cast<std::size_t>(c) * kMaxParityWords];
    std::uint16_t* out = &result.grid_[static_cast<std::size_t>(c) * kMaxParityWords];
    for (int j = 0; j < kMaxParityWords; ++j) {
      if (reg[j] == 0) continue;
      for (int x = 0; x < kMaxParityWords; ++x) out[x] ^= gf.MulExp(reg[j], -x * (j + 1));
    }
  }
  result.head_ = std::move(head_);
  const std::int64_t kept = std::min<std::int64_t>(words_, kTailWords);
  result.tail_.resize(static_cast<std::size_t>(kept));
  for (std::int64_t i = 0; i < kept; ++i) {
    const std::int64_t index = words_ - kept + i;
    result.tail_[static_cast<std::size_t>(i)] = tailRing_[static_cast<std::size_t>(index % kTailWords)];
  }
  return result;
}

void DiscSyndromes::RegionColumn(int column, int shiftWords,
                                 std::span<std::uint16_t, kMaxParityWords> out) const {
  const Galois16& gf = Galois16::Field();
  assert(Rows() >= 1 && column >= 0 && column < kStrideWords);
  assert(shiftWords > -kStrideWords && shiftWords < kStrideWords);
  const std::int64_t start = kStrideWords + shiftWords + column;  // the region's first word here
  const int q = static_cast<int>(start % kStrideWords);
  const std::int64_t firstRow = start / kStrideWords;
  const std::int64_t rows = Rows();
  const std::int64_t columnRows = words_ / kStrideWords + (q < words_ % kStrideWords ? 1 : 0);
  auto word = [&](std::int64_t index) -> std::uint16_t {
    if (index < static_cast<std::int64_t>(head_.size())) return head_[static_cast<std::size_t>(index)];
    const std::int64_t back = index - (words_ - static_cast<std::int64_t>(tail_.size()));
    assert(back >= 0 && back < static_cast<std::int64_t>(tail_.size()));
    return tail_[static_cast<std::size_t>(back)];
  };

  const std::uint16_t* whole = &grid_[static_cast<std::size_t>(q) * kMaxParityWords];
  for (int x = 0; x < kMaxParityWords; ++x) {
    std::uint16_t value = whole[x];
    // The whole column is the region's rows raised by the rows after them, with the rows before
    // and after added on: take those off, then lower what is left.
    for (std::int64_t t = 0; t < firstRow; ++t) {
      value ^= gf.MulExp(word(t * kStrideWords + q), static_cast<int>(x * (columnRows - 1 - t) % Galois16::kOrder));
    }
    for (std::int64_t t = firstRow + rows; t < columnRows; ++t) {
      value ^= gf.MulExp(word(t * kStrideWords + q), static_cast<int>(x * (columnRows - 1 - t) % Galois16::kOrder));
    }
    const std::int64_t raised = columnRows - firstRow - rows;
    out[x] = gf.MulExp(value, static_cast<int>(-(x * raised) % Galois16::kOrder));
  }
}

}  // namespace pelorin::ripper::ctdb
