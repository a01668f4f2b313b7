// The end of a rip: per file its frames, checksums, jitter and retry counts and whether it is
// complete, as a table for people and as JSON for programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/rip_plan.h"
#include "cli/rip_tracker.h"

namespace pelorin::cli {

struct FileResult {
  PlannedFile planned;
  std::optional<FileProgress> progress;  // nothing when the run never reached the file
  std::uint32_t frames = 0;              // whole frames of audio in the file
  std::uint32_t crc32 = 0;
  std::optional<std::uint32_t> accurateRipV1;
  std::optional<std::uint32_t> accurateRipV2;
  std::string problem;                   // why the file could not be checked, if it could not

  bool Complete() const { return progress && progress->Complete() && frames == planned.Frames() && problem.empty(); }
};

struct RipSummary {
  std::vector<FileResult> files;
  std::optional<std::int32_t> runFailure;  // the status that stopped the run before its files
  std::string cueSheet;

  bool AllComplete() const;
};

std::string SummaryText(const RipSummary& summary);
// {"summary":{"complete":...,"cue_sheet":...,"files":[...]}} on one line.
std::string SummaryJson(const RipSummary& summary);

}  // namespace pelorin::cli
