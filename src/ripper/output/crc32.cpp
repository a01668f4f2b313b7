#include "ripper/output/crc32.h"

#include <zlib.h>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PELORIN_CRC32_FOLDING 1
#include <immintrin.h>
#endif

namespace pelorin::ripper {
namespace {

std::uint32_t TableCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t length) {
  // zlib reads a null buffer as a request for the initial value, which an empty span may carry.
  if (length == 0) return crc;
  return static_cast<std::uint32_t>(crc32_z(crc, bytes, length));
}

#if defined(PELORIN_CRC32_FOLDING)

// The remainder of 128 bits of message moved on by 4 x 128 bits (k1, k2) and by 128 bits (k3,
// k4) is the carry-less product of its halves with x^n mod P for the right n, all bit-reflected
// as the CRC is; k5 takes 64 bits down to 32, and a Barrett step with P and floor(x^64 / P)
// leaves the 32-bit remainder.
constexpr long long kK1 = 0x154442bd4;
constexpr long long kK2 = 0x1c6e41596;
constexpr long long kK3 = 0x1751997d0;
constexpr long long kK4 = 0x0ccaa009e;
constexpr long long kK5 = 0x163cd6124;
constexpr long long kP = 0x1db710641;
constexpr long long kMu = 0x1f7011641;

__attribute__((target("pclmul,sse2"))) __m128i Fold(__m128i remainder, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(remainder, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(remainder, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse2"))) __m128i Load(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// `state` is the running remainder (the CRC inverted); `blocks` of 16 bytes, at least 4.
__attribute__((target("pclmul,sse2"))) std::uint32_t FoldBlocks(std::uint32_t state, const std::uint8_t* bytes,
                                                                std::size_t blocks) {
  const __m128i byFour = _mm_set_epi64x(kK2, kK1);
  const __m128i byOne = _mm_set_epi64x(kK4, kK3);
  __m128i a = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i b = Load(bytes + 16);
  __m128i c = Load(bytes + 32);
  __m128i d = Load(bytes + 48);
  bytes += 64;
  blocks -= 4;
  for (; blocks >= 4; blocks -= 4, bytes += 64) {
    a = Fold(a, byFour, Load(bytes));
    b = Fold(b, byFour, Load(bytes + 16));
    c = Fold(c, byFour, Load(bytes + 32));
    d = Fold(d, byFour, Load(bytes + 48));
  }
  a = Fold(a, byOne, b);
  a = Fold(a, byOne, c);
  a = Fold(a, byOne, d);
  for (; blocks > 0; --blocks, bytes += 16) a = Fold(a, byOne, Load(bytes));

  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  // 128 bits to 64: the low half moved on by 64 bits joins the high half.
  a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, byOne, 0x10));
  // 64 bits to 32.
  a = _mm_xor_si128(_mm_srli_si128(a, 4), _mm_clmulepi64_si128(_mm_and_si128(a, low32), _mm_set_epi64x(0, kK5), 0x00));
  // Barrett: the quotient's estimate times P, taken away, leaves the remainder in bits 32 to 63.
  const __m128i barrett = _mm_set_epi64x(kMu, kP);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(a, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  a = _mm_xor_si128(a, t);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(a, 4)));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return can;
}

#endif

}  // namespace

std::uint32_t Crc32Of(std::uint32_t crc, const std::uint8_t* bytes, std::size_t length) {
#if defined(PELORIN_CRC32_FOLDING)
  if (length >= 64 && CanFold()) {
    const std::size_t blocks = length / 16;
    crc = ~FoldBlocks(~crc, bytes, blocks);
    bytes += blocks * 16;
    length -= blocks * 16;
  }
#endif
  return TableCrc(crc, bytes, length);
}

void Crc32::Add(std::span<const std::uint8_t> bytes) { value_ = Crc32Of(value_, bytes.data(), bytes.size()); }

}  // namespace pelorin::ripper
