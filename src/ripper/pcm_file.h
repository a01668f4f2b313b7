// The audio of a WAV file the rip wrote, read and mended in place frame by frame, and its
// checksums taken again after a mend.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ripper/rip_plan.h"
#include "ripper/track_checksums.h"

namespace pelorin::ripper {

// Frames [first, first + frames) of the file's audio; empty when the file is shorter.
std::vector<std::uint8_t> ReadPcmFrames(const std::string& path, std::int32_t first, std::uint32_t frames);
// Overwrites whole frames of the audio from frame `first` on; false when the file did not take them.
bool WritePcmFrames(const std::string& path, std::int32_t first, std::span<const std::uint8_t> audio);
// The checksums of the file's audio, read back whole.
TrackChecksums ChecksumsOfPcmFile(const std::string& path, const PlannedFile& planned);

}  // namespace pelorin::ripper
