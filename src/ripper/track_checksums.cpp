#include "ripper/track_checksums.h"

namespace pelorin::ripper {
namespace {

constexpr std::uint32_t kSamplesPerFrame = 588;

}  // namespace

TrackChecksums::TrackChecksums(const PlannedFile& file) {
  if (file.wholeTrack) accurate_.emplace(file.Frames() * kSamplesPerFrame, file.firstAudioTrack, file.lastAudioTrack);
}

void TrackChecksums::Add(std::span<const std::uint8_t> audio) {
  bytes_ += audio.size();
  crc_.Add(audio);
  if (accurate_) accurate_->Add(audio);
}

}  // namespace pelorin::ripper
