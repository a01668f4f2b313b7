// The one place where a drive's sense data is decoded: the three bytes kept from a failed
// command, and the fixed table that turns them into the host's error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "drive/cd_types.h"

namespace pelorin {

// Every command hands the transport a zeroed buffer of this size for fixed-format sense data.
inline constexpr std::size_t kSenseBufferBytes = 16;

struct SenseTriple {
  // Byte 2 taken whole: the filemark, end-of-medium and incorrect-length flags stay in it, so a
  // key byte of 25h is not key 5.
  std::uint8_t key = 0;
  std::uint8_t asc = 0;
  std::uint8_t ascq = 0;

  friend bool operator==(const SenseTriple&, const SenseTriple&) = default;
};

// Key, additional sense code and qualifier from bytes 2, 12 and 13.
SenseTriple ExtractSenseTriple(std::span<const std::uint8_t, kSenseBufferBytes> senseBuffer);

// cdUnknownError for every triple the table does not list; never cdNoError.
eCDError MapSenseToError(const SenseTriple& triple);

}  // namespace pelorin
