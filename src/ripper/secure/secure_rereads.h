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
  // Re-reads go at the rip's speed (0: the drive's highest). Pieces near one whose read failed,
  // or that so many reads left unsettled, are read on at the slow speed, where a drive tracks
  // a damaged disc better, and the rip's speed is asked for again after them.
  std::int16_t speed = 0;
  std::int16_t slowSpeed = 4;
  int readsBeforeSlowing = 6;
};

struct RereadOutcome {
  std::vector<FrameSpan> reread;      // disc frames
  std::vector<FrameSpan> unresolved;  // disc frames
  int reads = 0;                      // reads sent, cache flushes not counted
  int slowReads = 0;                  // of those, reads at the slow speed
  int flushes = 0;                    // reads sent to keep the drive's cache out
  bool mended = false;                // the file's audio was changed
};

// `path` is the file as the copy wrote it, WAV or FLAC (pcm_file.h); `disputed` holds frame
// indices of the file. `stop` is asked between reads. Pieces within the cache's reach of each
// other are read in rounds, each piece once a round from the last to the first, after one read
// that keeps the cache out: a drive reads ahead, never back, so within a round no read finds
// its frames in what the reads before it left.
RereadOutcome SettleDisputes(StreamReader& reader, const PlannedFile& file, const std::string& path,
                             const std::vector<FrameSpan>& disputed, const RereadLimits& limits,
                             const std::function<bool()>& stop);

}  // namespace pelorin::ripper
