#include "ripper/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELORIN_CRC32_FOLDING 1
#endif

namespace pelorin::ripper {
namespace {

#if defined(PELORIN_CRC32_FOLDING)

// zlib works through a table a few bytes at a time, and on a whole disc that was a fifth of the
// rip's time. Carry-less multiplication folds the stream 64 bytes at a time instead, down to 16
// bytes that stand for everything folded; zlib then finishes from those.
constexpr std::size_t kFoldingThreshold = 256;

bool HasCarryLessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

// x to the powers that move 128 bits of the reflected polynomial forward by 512 bits (low half
// of the register) and by 128 bits (high half), reduced modulo the polynomial.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(x, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(x, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const std::uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Folds the longest run of whole 16-byte blocks from the front of `bytes` (at least 64 bytes)
// and returns the running CRC after them; `bytes` keeps what is left.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldBlocks(std::uint32_t crc, std::span<const std::uint8_t>& bytes) {
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  const __m128i by512 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
  const __m128i by128 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
  // The register holding the CRC's state is linear in the bytes: starting from state s is
  // starting from zero with s added into the first four bytes.
  __m128i x0 = _mm_xor_si128(Load(at), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = Load(at + 16);
  __m128i x2 = Load(at + 32);
  __m128i x3 = Load(at + 48);
  at += 64;
  left -= 64;
  for (; left >= 64; at += 64, left -= 64) {
    x0 = Fold(x0, by512, Load(at));
    x1 = Fold(x1, by512, Load(at + 16));
    x2 = Fold(x2, by512, Load(at + 32));
    x3 = Fold(x3, by512, Load(at + 48));
  }
  __m128i x = Fold(Fold(Fold(x0, by128, x1), by128, x2), by128, x3);
  for (; left >= 16; at += 16, left -= 16) x = Fold(x, by128, Load(at));
  alignas(16) std::uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), x);
  bytes = {at, left};
  // The folded bytes are the rest of the message from a zero state, which zlib starts from
  // when handed the final value of nothing inverted.
  return static_cast<std::uint32_t>(crc32_z(0xFFFFFFFFu, folded, sizeof folded));
}

#endif

}  // namespace

void Crc32::Add(std::span<const std::uint8_t> bytes) {
  // zlib reads a null buffer as a request for the initial value, which an empty span may carry.
  if (bytes.empty()) return;
#if defined(PELORIN_CRC32_FOLDING)
  if (bytes.size() >= kFoldingThreshold && HasCarryLessMultiply()) {
    value_ = FoldBlocks(value_, bytes);
    if (bytes.empty()) return;
  }
#endif
  value_ = static_cast<std::uint32_t>(crc32_z(value_, bytes.data(), bytes.size()));
}

}  // namespace pelorin::ripper
