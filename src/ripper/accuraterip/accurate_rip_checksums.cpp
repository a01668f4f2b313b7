#include "ripper/accuraterip/accurate_rip_checksums.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELORIN_ACCURATE_RIP_AVX2 1
#endif

namespace pelorin::ripper {

AccurateRip::AccurateRip(std::uint32_t trackSamples, bool firstTrackOfDisc, bool lastTrackOfDisc)
    : firstCounted_(firstTrackOfDisc ? kAccurateRipFirstCounted : 1),
      lastCounted_(!lastTrackOfDisc                         ? trackSamples
                   : trackSamples > kAccurateRipTailSkipped ? trackSamples - kAccurateRipTailSkipped
                                                            : 0) {}

namespace {

struct Sums {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

// Samples from `bytes` on, the first numbered `index`. The window ends at a 32-bit number, so
// 32 bits keep every index whole.
Sums SumScalar(const std::uint8_t* bytes, std::uint32_t index, std::size_t count) {
  Sums sums;
  for (std::size_t k = 0; k < count; ++k, bytes += 4) {
    const std::uint32_t v = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                            std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    const std::uint64_t product = std::uint64_t{v} * static_cast<std::uint32_t>(index + k);
    sums.low += static_cast<std::uint32_t>(product);
    sums.high += static_cast<std::uint32_t>(product >> 32);
  }
  return sums;
}

#if defined(PELORIN_ACCURATE_RIP_AVX2)

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// One sample at a time this sum was a seventh of a whole rip; eight 32-bit lanes take eight
// samples a step. The 64-bit lanes add the full products, whose low halves sum to v1's terms,
// and apart from them the high halves, so that no carry from the low sum reaches v2's.
__attribute__((target("avx2"))) Sums SumAvx2(const std::uint8_t* bytes, std::uint32_t index, std::size_t count) {
  __m256i indices = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(index)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i step = _mm256_set1_epi32(8);
  __m256i products = _mm256_setzero_si256();
  __m256i highs = _mm256_setzero_si256();
  const std::size_t whole = count - count % 8;
  for (std::size_t k = 0; k < whole; k += 8, bytes += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i even = _mm256_mul_epu32(v, indices);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(v, 32), _mm256_srli_epi64(indices, 32));
    products = _mm256_add_epi64(products, _mm256_add_epi64(even, odd));
    highs = _mm256_add_epi64(highs, _mm256_add_epi64(_mm256_srli_epi64(even, 32), _mm256_srli_epi64(odd, 32)));
    indices = _mm256_add_epi32(indices, step);
  }
  alignas(32) std::uint64_t lanes[2][4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), products);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), highs);
  Sums sums = SumScalar(bytes, index + static_cast<std::uint32_t>(whole), count - whole);
  for (int lane = 0; lane < 4; ++lane) {
    sums.low += static_cast<std::uint32_t>(lanes[0][lane]);
    sums.high += static_cast<std::uint32_t>(lanes[1][lane]);
  }
  return sums;
}
#endif

}  // namespace

void AccurateRip::AddSamples(const std::uint8_t* bytes, std::size_t count) {
  const std::uint64_t first = index_ + 1;
  index_ += count;
  // The window is cut out once per piece, so the loops are the sum and nothing else.
  const std::uint64_t from = std::max<std::uint64_t>(first, firstCounted_);
  const std::uint64_t to = std::min<std::uint64_t>(index_, lastCounted_);
  if (from > to) return;
  const std::uint8_t* counted = bytes + (from - first) * 4;
  const auto index = static_cast<std::uint32_t>(from);
  const auto samples = static_cast<std::size_t>(to - from + 1);
#if defined(PELORIN_ACCURATE_RIP_AVX2)
  const Sums sums = HasAvx2() ? SumAvx2(counted, index, samples) : SumScalar(counted, index, samples);
#else
  const Sums sums = SumScalar(counted, index, samples);
#endif
  v1_ += sums.low;
  v2_ += sums.low + sums.high;
}

void AccurateRip::Add(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (partialBytes_ != 0) {
    const std::size_t take = std::min(partial_.size() - partialBytes_, bytes.size());
    std::memcpy(partial_.data() + partialBytes_, bytes.data(), take);
    partialBytes_ += take;
    bytes = bytes.subspan(take);
    if (partialBytes_ < partial_.size()) return;
    AddSamples(partial_.data(), 1);
    partialBytes_ = 0;
  }
  const std::size_t whole = bytes.size() / partial_.size();
  AddSamples(bytes.data(), whole);
  partialBytes_ = bytes.size() - whole * partial_.size();
  if (partialBytes_ != 0) std::memcpy(partial_.data(), bytes.data() + whole * partial_.size(), partialBytes_);
}

}  // namespace pelorin::ripper
