// Settling the frames of one ripped file that its test and copy passes disagreed on: each piece
// is read again from the disc, with the drive's cache kept out, until every sample of it is
// settled by agreeing reads or the reads run out, and the file is mended with the result.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ripper/record/rip_summary.h"
#include "ripper/rip_plan.h"
#include "ripper/secure/stream_reader.h"

namespace pelorin::ripper {

struct RereadLimits {
  int readsPerPiece = 16;        // re-reads of one piece before its unsettled frames are given up
  std::int32_t pieceFrames = 27;  // frames read again at a time
};

struct RereadOutcome {
  std::vector<FrameSpan> reread;      // disc frames
  std::vector<FrameSpan> unresolved;  // disc frames
  int reads = 0;                      // reads sent, cache flushes not counted
  bool mended = false;                // the file's audio was changed
};

// `path` is the file as the copy wrote it, WAV or FLAC (pcm_file.h); `disputed` holds frame
// indices of the file. `stop` is asked between reads.
RereadOutcome SettleDisputes(StreamReader& reader, const PlannedFile& file, const std::string& path,
                             const std::vector<FrameSpan>& disputed, const RereadLimits& limits,
                             const std::function<bool()>& stop);

}  // namespace pelorin::ripper
