// SHA-1 (FIPS 180-4), needed only for the MusicBrainz disc identifier.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelorin::cli {

class Sha1 {
 public:
  using Digest = std::array<std::uint8_t, 20>;

  void Add(std::span<const std::uint8_t> bytes);
  // Pads and finishes; the object is spent afterwards.
  Digest Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 5> h_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::array<std::uint8_t, 64> block_{};
  std::size_t used_ = 0;
  std::uint64_t totalBytes_ = 0;
};

}  // namespace pelorin::cli
