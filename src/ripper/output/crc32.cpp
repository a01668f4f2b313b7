#include "ripper/output/crc32.h"

#include <zlib.h>

namespace pelorin::ripper {

void Crc32::Add(std::span<const std::uint8_t> bytes) {
  // zlib reads a null buffer as a request for the initial value, which an empty span may carry.
  if (bytes.empty()) return;
  value_ = static_cast<std::uint32_t>(crc32_z(value_, bytes.data(), bytes.size()));
}

}  // namespace pelorin::ripper
