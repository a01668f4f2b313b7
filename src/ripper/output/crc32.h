// CRC-32 as zip and PNG use it (reflected polynomial EDB88320h, initial and final value
// FFFFFFFFh), so a listener can check a file with everyday tools. zlib computes it, many bytes
// at a time.
#pragma once

#include <cstdint>
#include <span>

namespace pelorin::ripper {

class Crc32 {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  std::uint32_t Value() const { return value_; }

 private:
  std::uint32_t value_ = 0;  // the CRC of no bytes
};

}  // namespace pelorin::ripper
