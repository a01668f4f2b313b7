// The record of a rip: per file its frames, checksums, jitter and retry counts and whether it
// is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ripper/rip_plan.h"
#include "ripper/rip_tracker.h"

namespace pelorin::ripper {

struct FileResult {
  PlannedFile planned;
  std::optional<FileProgress> progress;  // nothing when the run never reached the file
  std::uint32_t frames = 0;              // whole frames of audio in the file
  std::uint32_t crc32 = 0;
  std::optional<std::uint32_t> accurateRipV1;
  std::optional<std::uint32_t> accurateRipV2;

  bool Complete() const { return progress && progress->Complete() && frames == planned.Frames(); }
};

struct RipSummary {
  std::vector<FileResult> files;
  std::optional<std::int32_t> runFailure;  // the status that stopped the run before its files
  std::string cueSheet;

  bool AllComplete() const;
};

}  // namespace pelorin::ripper
