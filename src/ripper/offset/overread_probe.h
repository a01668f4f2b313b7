// Whether the drive overreads: asked once, with one read at the edge of the disc that the
// offset leans on, and only when some file of the rip would read differently either way.
#pragma once

#include <cstdint>

#include "ripper/disc/frame_range.h"

namespace pelorin {
class CDDrive;
}

namespace pelorin::ripper {

// True when the drive answers a read of the edge frame that its offset (the correction in
// samples, not 0) takes past the disc: the first frame for a positive offset, the last for a
// negative one. A drive that refuses it, for any reason, is taken not to overread, so the rip
// puts silence where it cannot read rather than asking again for what the drive refused.
bool DriveOverreads(CDDrive& drive, std::int32_t offsetSamples, FrameRange audioFrames);

}  // namespace pelorin::ripper
