// The record of a rip: per file its frames, checksums, jitter and retry counts and whether it
// is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/accuraterip/other_pressings.h"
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

// Spans as MM:SS:FF of their first and last frame, and the frames themselves; "none".
std::string FrameSpansText(const std::vector<FrameSpan>& spans);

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

// A peak of 32768 is full scale.
struct FileLevels {
  std::uint16_t peak = 0;
};

// The track in a further format, made from the settled file after the passes.
struct OtherFormatFile {
  AudioFormat format = AudioFormat::Wav;
  std::string writtenAs;                 // its path: its final name only when made whole
  bool made = false;                     // complete and under its final name
  std::string problem;                   // why not; empty when made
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
  std::vector<OtherFormatFile> otherFormats;  // the further formats asked, in their order

  // Every frame written, and the copy proved them, or the secure passes settled what it could not;
  // a frame the passes left in doubt keeps the file from being complete whatever the copy said.
  bool Complete() const {
    return progress && frames == planned.Frames() && secure.unresolved.empty() &&
           (progress->Complete() || secure.settled);
  }
};

// One track's part of the CUETools database's checksum, told when the whole disc's differs: the
// track the damage is in is then the one that differs.
struct CtdbTrack {
  int number = 0;
  std::uint32_t crc = 0;  // the rip's, at the most confident entry's shift
  int confidence = 0;     // submissions of the entries placed in the rip whose CRC of the track is
                          // the rip's: 0 when it differs from all of them
};

// What the CUETools database said of the rip's audio as a whole: it holds one checksum and one
// parity for each version of a disc, not one a track.
struct CtdbResult {
  enum class Kind {
    NotVerified,  // not asked, not reachable, not a rip of the whole disc, or nothing placed
    Accurate,     // an entry's checksum is the rip's (after a repair, when `repaired` says so)
    Differs,      // the entries were placed in the rip, but their checksums differ from it
  } kind = Kind::NotVerified;
  std::string reason;          // NotVerified and Differs: why, in words for the log
  std::string id;              // the disc's identifier in the database
  std::string lookup;          // "found", "not in the database", "not verified: REASON"
  int confidence = 0;          // of the entry that matched
  int total = 0;               // of every entry of this disc's table of contents
  std::int32_t shift = 0;      // samples from the rip's own offset correction to the entry's audio
  std::vector<FrameSpan> repaired;  // frames mended from the entry's parity, in disc frames
  std::int64_t repairedSamples = 0;  // 16-bit words changed by the repair, counted as samples of one channel
  // Differs: each audio track against the track CRCs of the entries placed in the rip; empty
  // when none of them gives its tracks' CRCs.
  std::vector<CtdbTrack> tracks;

  // The database confirms the audio as ripped, at the rip's own offset: no second read needed.
  bool ConfirmsCopy() const { return kind == Kind::Accurate && shift == 0 && repaired.empty(); }
};

// The verdict in the words the log and the summary give it.
std::string CtdbVerdictText(const CtdbResult& result);
// "tracks 1, 3 match (confidence 5); track 2 differs": empty without track CRCs.
std::string CtdbTracksText(const CtdbResult& result);
// Why the database's entries leave the audio unproven: empty unless they differ from it and the
// first database does not confirm every track.
std::string CtdbUnprovenText(const CtdbResult& result, bool everyTrackAccurate);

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
  std::string coverArt;                  // what became of the release's front cover, in words; empty: not asked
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
  CtdbResult ctdb;
  std::optional<std::int32_t> runFailure;  // the status that stopped the run before its files
  std::string cueSheet;
  std::string log;                         // the rip log beside the files; empty until it is written
  std::string picture;                     // the page that draws the rip beside the log; empty when none was written

  bool AllComplete() const;
};

}  // namespace pelorin::ripper
