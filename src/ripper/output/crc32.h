// CRC-32 as zip and PNG use it (reflected polynomial EDB88320h, initial and final value
// FFFFFFFFh), so a listener can check a file with everyday tools. Where the processor multiplies
// without carries, 16 bytes at a time are folded into the remainder, several times faster than
// zlib's tables; the checksum thread takes the CRC of every frame of a rip, and that was most of
// its work. zlib computes the rest, and everything on other processors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelorin::ripper {

// The CRC of `bytes` following on from `crc`, the CRC of what came before them (0 for nothing).
std::uint32_t Crc32Of(std::uint32_t crc, const std::uint8_t* bytes, std::size_t length);

class Crc32 {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  std::uint32_t Value() const { return value_; }

 private:
  std::uint32_t value_ = 0;  // the CRC of no bytes
};

}  // namespace pelorin::ripper
