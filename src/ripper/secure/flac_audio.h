// A FLAC file of a rip as audio the re-reads can mend. Reads decode it from the decoder's seek
// to their first sample, with the mends made so far laid over. A FLAC file cannot take new audio
// in place, and a damaged track may need dozens of mends, so they are held until Finish, which
// encodes the file once more beside itself, with the metadata it had (its comments, and the
// padding the tags added after the rip grow into) and the rip's encoder settings, and renames
// it over the original only once all of it is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ripper/secure/pcm_file.h"

namespace pelorin::ripper {

class FlacAudio final : public MendableAudio {
 public:
  // Null when the file is no FLAC of 16-bit stereo at 44.1 kHz, or cannot be read.
  static std::unique_ptr<FlacAudio> Open(const std::string& path);

  std::vector<std::uint8_t> Read(std::int32_t first, std::uint32_t frames) override;
  bool Replace(std::int32_t first, std::span<const std::uint8_t> audio) override;
  bool Finish() override;
  bool ReadWhole(const std::function<void(std::span<const std::uint8_t>)>& take) override;

 private:
  FlacAudio(std::string path, std::uint64_t samples) : path_(std::move(path)), samples_(samples) {}
  // Lays the mends over audio that starts `byteAt` bytes into the file's audio.
  void Overlay(std::uint64_t byteAt, std::span<std::uint8_t> audio) const;
  bool Rewrite() const;

  std::string path_;
  std::uint64_t samples_;  // stereo samples in the file
  std::map<std::int32_t, std::vector<std::uint8_t>> mends_;  // one frame's audio by its index
};

// Where Finish writes the mended file before it takes the original's name: beside it, so that
// the rename never leaves the folder.
std::filesystem::path MendingPath(const std::string& path);

}  // namespace pelorin::ripper
