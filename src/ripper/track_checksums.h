// The checksums of one ripped file, fed with its audio as it passes: CRC32 always, the
// AccurateRip pair only for whole tracks (a frame range has no place on the disc to check).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "ripper/accurate_rip.h"
#include "ripper/crc32.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

class TrackChecksums {
 public:
  explicit TrackChecksums(const PlannedFile& file);

  void Add(std::span<const std::uint8_t> audio);

  std::uint64_t Bytes() const { return bytes_; }
  std::uint32_t Crc() const { return crc_.Value(); }
  const std::optional<AccurateRip>& Accurate() const { return accurate_; }

 private:
  std::uint64_t bytes_ = 0;
  Crc32 crc_;
  std::optional<AccurateRip> accurate_;
};

}  // namespace pelorin::ripper
