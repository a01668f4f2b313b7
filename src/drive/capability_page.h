// The first 26 bytes of mode page 2Ah (capabilities and mechanical status), and which bit of it
// each capability the host may ask about lives in. The bit table is data, not a switch, so that
// it can be checked against the page layout at a glance.
#pragma once

#include <array>
#include <cstdint>

#include "drive/cd_types.h"

namespace pelorin {

struct CapabilityPage {
  static constexpr std::uint8_t kBytes = 26;
  std::array<std::uint8_t, kBytes> bytes{};
};

struct CapabilityBit {
  eDriveCapabilities member;
  std::uint8_t byte;
  std::uint8_t bit;
};

// Indexed by member value: row i describes member i.
extern const std::array<CapabilityBit, 36> kCapabilityBits;

// False for any value that names no member.
bool ReadCapabilityBit(const CapabilityPage& page, std::int32_t member);

// Byte 4 bit 7: buffer underrun protection.
bool IsUnderrunFreePage(const CapabilityPage& page);

// Byte 6 bits 7-5, mapped to the host's mechanism names.
eCDMech MechanismOfPage(const CapabilityPage& page);

}  // namespace pelorin
