// The replies of the disc-record reads, kept as the drive sent them.
#pragma once

#include <array>
#include <cstdint>

namespace pelorin {

struct DiscInformation {
  static constexpr std::uint16_t kReplyBytes = 134;
  std::array<std::uint8_t, kReplyBytes> reply{};
  std::uint32_t valid = 0;  // 1 only while reply holds a successful READ DISC INFORMATION
};

// READ TOC format 4. There is no valid flag: a failed read leaves the cleared reply.
struct AtipInformation {
  static constexpr std::uint16_t kReplyBytes = 32;
  std::array<std::uint8_t, kReplyBytes> reply{};
};

// Supplied by whoever asks for a track's information; the drive keeps none of its own.
struct TrackInformation {
  static constexpr std::uint16_t kReplyBytes = 36;
  std::array<std::uint8_t, kReplyBytes> reply{};
  std::uint32_t valid = 0;
};

}  // namespace pelorin
