#include "generated_bin.h"

#include <fstream>

namespace pelorin::testing {

std::vector<std::uint8_t> GeneratedAudio(std::int64_t frames, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames * 2352));
  std::uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
  for (auto& byte : bytes) {
    // xorshift64*: cheap and with no short period.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    byte = static_cast<std::uint8_t>((state * 0x2545F4914F6CDD1Dull) >> 56);
  }
  return bytes;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace pelorin::testing
