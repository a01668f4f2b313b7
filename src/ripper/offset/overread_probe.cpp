#include "ripper/offset/overread_probe.h"

#include <array>

#include "cd/frame_sizes.h"
#include "drive/cd_drive.h"
#include "ripper/offset/read_window.h"

namespace pelorin::ripper {

bool DriveOverreads(CDDrive& drive, std::int32_t offsetSamples, FrameRange audioFrames) {
  if (offsetSamples == 0 || audioFrames.end <= audioFrames.start) return false;
  // The read command is chosen on the first preparation; the extraction prepares again anyway.
  if (!drive.PrepareAudioRead()) return false;
  std::array<std::uint8_t, kFrameBytes> frame{};
  return drive.ReadFrames(OverreadProbeFrame(offsetSamples, audioFrames), 1, frame.data(),
                          static_cast<std::uint32_t>(frame.size())) == cdNoError;
}

}  // namespace pelorin::ripper
