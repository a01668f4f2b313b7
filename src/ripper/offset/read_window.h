// Moving a file's reads by the drive's read offset.
//
// A drive of offset N answers a read of frames [s, s + n) with the n x 2352 bytes of the disc's
// stream that start at byte s x 2352 - 4N: it delivers N samples early (late when N is
// negative). To put the disc's bytes [A, B) of a file into the file, the rip asks for the frames
// whose delivery covers them and drops what comes before A. The drive can only be asked for
// frames on the disc, and a drive that does not overread also refuses a read that its offset
// would take before the disc's first byte or past its last; what no read may deliver becomes
// silence, so that the file still holds exactly its frames.
#pragma once

#include <cstdint>

#include "cd/frame_sizes.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/disc/frame_range.h"
#include "ripper/result.h"

namespace pelorin::ripper {

// Ten frames either way: drive lists hold nothing near it, and the virtual drive goes no further.
inline constexpr std::int32_t kMaxReadOffsetSamples = 5880;

// Where the drive may be asked for audio: the frames from the first audio track's pregap to the
// end of the last audio track.
// Where a rip's read offset came from: given for the rip, remembered for the drive's model
// from an earlier one, or neither (0).
enum class OffsetSource { Given, Remembered, None };

// The read offset a rip corrects by and whether the drive reads past the disc's edges: chosen
// once, before the rip is planned, and held by its plan.
struct ReadOffsetChoice {
  std::int32_t samples = 0;              // the reads are moved by this many samples
  OffsetSource source = OffsetSource::None;
  bool overreads = false;                // the drive may be sent past the disc's edges
};

struct AudioEdges {
  FrameRange frames;
  bool overreads = false;  // the offset may take a read past them; those bytes read as zero
};

// How one file's frames are read. The file is zerosBefore zero bytes, then the keepBytes that
// follow the first dropBytes of what the drive delivers for `read`, then zerosAfter zero bytes.
struct ReadWindow {
  FrameRange read;
  std::uint32_t dropBytes = 0;
  std::uint32_t zerosBefore = 0;
  std::uint32_t keepBytes = 0;
  std::uint32_t zerosAfter = 0;

  std::uint64_t FileBytes() const { return std::uint64_t{zerosBefore} + keepBytes + zerosAfter; }
  bool operator==(const ReadWindow&) const = default;
};

// From frame 0 (or the first audio track, after data) to the end of the last audio track, as
// the table measures it: past it lie a data track or the gap before one, which audio reads
// cannot go into.
FrameRange AudioFramesOf(const DiscLayout& disc);

// The frames read as they are, for a drive that needs no correction.
ReadWindow StraightWindow(FrameRange file);

// Refuses an offset beyond kMaxReadOffsetSamples, a file that is empty or outside the edges, and
// edges in which the drive can read nothing at this offset.
Result<ReadWindow> WindowForOffset(FrameRange file, std::int32_t offsetSamples, const AudioEdges& edges);

// Whether the file's reads differ between a drive that overreads and one that does not, so that
// it is worth asking the drive which it is.
bool OverreadMatters(FrameRange file, std::int32_t offsetSamples, FrameRange edges);

// The one frame whose read tells whether the drive overreads at this offset: the first on the
// disc for a positive offset (the drive would reach before it), the last for a negative one.
std::int32_t OverreadProbeFrame(std::int32_t offsetSamples, FrameRange edges);

}  // namespace pelorin::ripper
