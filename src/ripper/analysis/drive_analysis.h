// Finding out, with a few reads of the disc in the drive, what a rip needs to know of the drive:
// whether it keeps audio it has read and how much, whether its offset can take reads past the
// disc's edges, and whether its C2 pointers flag what its reads get wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ripper/analysis/drive_traits.h"
#include "ripper/disc/frame_range.h"

namespace pelorin {
class CDDrive;
}

namespace pelorin::ripper {

struct DriveAnalysis {
  DriveTraits traits;
  // How each finding was made, in words, for the report.
  std::string cacheHow;
  std::string edgesHow;
  std::string c2How;
};

// `audio` is the disc's audio frames; `offset` the drive's read offset (the correction in
// samples) when it is known, for the reads past the edges it leans on.
DriveAnalysis AnalyzeDrive(CDDrive& drive, FrameRange audio, std::optional<std::int32_t> offset);

}  // namespace pelorin::ripper
