// The checksums of one ripped file, fed with its audio as it passes: CRC32 always, the
// AccurateRip pair only for whole tracks (a frame range has no place on the disc to check), a
// CRC of every frame, so that two reads of the file can be told apart frame by frame, and the
// peak level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cd/frame_sizes.h"
#include "ripper/accuraterip/accurate_rip_checksums.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

class TrackChecksums {
 public:
  explicit TrackChecksums(const PlannedFile& file);

  void Add(std::span<const std::uint8_t> audio);

  std::uint64_t Bytes() const { return bytes_; }
  // Of every byte added, a partial last frame included.
  std::uint32_t Crc() const;
  const std::optional<AccurateRip>& Accurate() const { return accurate_; }
  // One CRC32 per whole frame of the file, in order.
  const std::vector<std::uint32_t>& FrameCrcs() const { return frameCrcs_; }
  // The largest magnitude of any sample of either channel; 32768 is full scale.
  std::uint16_t Peak() const { return peak_; }

 private:
  void AddFrame(const std::uint8_t* frame);

  std::uint64_t bytes_ = 0;
  std::uint32_t wholeFramesCrc_ = 0;
  std::vector<std::uint32_t> frameCrcs_;
  std::optional<AccurateRip> accurate_;
  std::uint16_t peak_ = 0;
  // The start of a frame that the last piece cut off.
  std::array<std::uint8_t, kFrameBytes> partial_{};
  std::size_t partialBytes_ = 0;
};

}  // namespace pelorin::ripper
