#include "cli/crc32.h"

#include <array>

namespace pelorin::cli {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

void Crc32::Add(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) state_ = kTable[(state_ ^ b) & 0xFFu] ^ (state_ >> 8);
}

}  // namespace pelorin::cli
