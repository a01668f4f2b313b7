// CRC-32 as zip and PNG use it (reflected polynomial EDB88320h, initial and final value
// FFFFFFFFh), so a listener can check a file with everyday tools.
#pragma once

#include <cstdint>
#include <span>

namespace pelorin::cli {

class Crc32 {
 public:
  void Add(std::span<const std::uint8_t> bytes);
  std::uint32_t Value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace pelorin::cli
