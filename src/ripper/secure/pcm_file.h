// The audio of a file the rip wrote, WAV or FLAC, read and mended frame by frame, and its
// checksums taken again after a mend. A WAV file takes each mend in place at once; a FLAC file
// cannot be changed in place, so it holds its mends and is encoded again once, when they are
// all made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ripper/output/track_checksums.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

class MendableAudio {
 public:
  virtual ~MendableAudio() = default;

  // Frames [first, first + frames) of the audio as mended so far; empty when the file is
  // shorter or cannot be read.
  virtual std::vector<std::uint8_t> Read(std::int32_t first, std::uint32_t frames) = 0;
  // Whole frames of the audio from frame `first` on; false when the file did not take them.
  virtual bool Replace(std::int32_t first, std::span<const std::uint8_t> audio) = 0;
  // Puts every mend made into the file. False when the file could not take them: it is then as
  // it was before the first of them, and no longer holds them.
  virtual bool Finish() = 0;
  // The whole audio as mended so far, handed over in pieces; false when not all of it could be
  // read.
  virtual bool ReadWhole(const std::function<void(std::span<const std::uint8_t>)>& take) = 0;
};

// The file's audio, its format told by its first bytes; null when it is neither WAV nor FLAC
// or cannot be opened.
std::unique_ptr<MendableAudio> OpenMendableAudio(const std::string& path);

// Frames [first, first + frames) of the file's audio; empty when the file is shorter.
std::vector<std::uint8_t> ReadPcmFrames(const std::string& path, std::int32_t first, std::uint32_t frames);
// The checksums of the file's audio, read back whole; of no audio when it cannot all be read.
TrackChecksums ChecksumsOfPcmFile(const std::string& path, const PlannedFile& planned);

}  // namespace pelorin::ripper
