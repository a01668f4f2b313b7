// The record of a rip: per file its frames, checksums, jitter and retry counts and whether it
// is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/disc/disc_codes.h"
#include "ripper/offset/read_window.h"
#include "ripper/output/file_place.h"
#include "ripper/record/rip_tracker.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

// Frames of the disc, [first, end).
struct FrameSpan {
  std::int32_t first = 0;
  std::int32_t end = 0;

  bool operator==(const FrameSpan&) const = default;
};

// What the secure passes did for one file beyond its copy.
struct SecureResult {
  bool tested = false;                   // a test pass was read and compared with the copy
  std::optional<std::uint32_t> testCrc32;
  std::vector<FrameSpan> reread;         // frames that test and copy disagreed on, read again
  std::vector<FrameSpan> unresolved;     // of those, frames no re-read settled
  int rereads = 0;                       // read commands it took
  // Test and copy were compared, and every frame they disagreed on, or either reported as
  // uncorrected jitter or unreadable, was settled by re-reads.
  bool settled = false;
};

// A track that does not match the database at the rip's offset may match at another: a pressing
// of the disc cut that many samples apart from the one the database knows.
struct OtherPressing {
  std::int32_t shift = 0;  // samples from the rip's own correction
  int version = 1;
  int confidence = 0;
};

// A peak of 32768 is full scale.
struct FileLevels {
  std::uint16_t peak = 0;
};

struct FileResult {
  PlannedFile planned;
  std::optional<FileProgress> progress;  // nothing when the run never reached the file
  std::uint32_t frames = 0;              // whole frames of audio in the file
  std::uint32_t crc32 = 0;
  std::string writeProblem;              // why the writer could not create or write it; empty when it could
  std::optional<std::uint32_t> accurateRipV1;
  std::optional<std::uint32_t> accurateRipV2;
  AccurateRipVerdict accurateRip;
  std::vector<OtherPressing> otherPressings;  // looked for when the track is not accurate
  SecureResult secure;
  FileLevels levels;
  bool preEmphasis = false;              // the track's control bits ask for de-emphasis
  std::string writtenAs;                 // the file's path as it stands: its final name only when complete
  FilePlace place;                       // filled with writtenAs, when the file is committed

  // Every frame written, and the copy proved them, or the secure passes settled what it could not;
  // a frame the passes left in doubt keeps the file from being complete whatever the copy said.
  bool Complete() const {
    return progress && frames == planned.Frames() && secure.unresolved.empty() &&
           (progress->Complete() || secure.settled);
  }
};

// How the rip was set up, as its log records it.
struct RipSetup {
  std::string vendor;
  std::string product;
  ReadOffsetChoice readOffset;           // the plan's: what the reads were moved by, and past the edges
  std::string cache;                     // how re-reads kept the drive's cache out
  std::string jitterMode;
  int overlap = 0;
  int blocks = 0;
  int retries = 0;
  int speed = 0;                         // 0: the drive's own
  bool secure = false;                   // test passes and re-reads where AccurateRip cannot confirm
  std::string cddbId;
  std::string musicBrainzId;
  std::string accurateRipId;             // the database path of the disc's answer
  std::string accurateRipLookup;         // "found", "not in the database", "not verified: REASON"
  std::string musicBrainzLookup;         // what the service said of the disc, in words; empty: not asked
  std::string musicBrainzReleaseId;      // the release the files were tagged by
};


// What a pass, or the whole rip, cost the drive: the time its commands took from sending to
// status (on a real drive the drive's own time; on a virtual drive that sleeps its timing model,
// its clock) and what they read.
struct DriveTime {
  std::string what;               // "copy", "test", "re-reads", "other pressings", "rip"
  double seconds = 0;
  std::uint64_t commands = 0;
  std::uint64_t audioFrames = 0;  // frames the audio reads delivered, cache flushes included
  std::string speed;              // the speed it read at, in words

  // Multiples of single speed (75 frames a second) over the whole time; 0 when nothing was read.
  double AverageSpeed() const { return seconds > 0 ? static_cast<double>(audioFrames) / 75.0 / seconds : 0.0; }
};

struct RipSummary {
  RipSetup setup;
  std::vector<DriveTime> passes;           // in the order they ran
  DriveTime driveTime;                     // the whole rip, from the first command to the last
  DiscCodes codes;                         // what the sub-channel told once the audio was read
  std::vector<FileResult> files;
  std::optional<std::int32_t> runFailure;  // the status that stopped the run before its files
  std::string cueSheet;
  std::string log;                         // the rip log beside the files; empty until it is written

  bool AllComplete() const;
};

}  // namespace pelorin::ripper
