#include "ripper/track_checksums.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace pelorin::ripper {
namespace {

constexpr std::uint32_t kSamplesPerFrame = 588;
constexpr std::size_t kFrameBytes = 2352;

std::uint16_t FramePeak(const std::uint8_t* frame) {
  // Magnitudes as 32-bit values, so that -32768 has one and the loop stays branch-free.
  std::uint32_t peak = 0;
  for (std::size_t i = 0; i < kFrameBytes; i += 2) {
    const auto value = static_cast<std::int16_t>(frame[i] | (frame[i + 1] << 8));
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int32_t>(value) : value);
    peak = std::max(peak, magnitude);
  }
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(peak, 32768));
}

std::uint32_t CrcOf(const std::uint8_t* bytes, std::size_t count) {
  return static_cast<std::uint32_t>(crc32_z(0, bytes, count));
}

}  // namespace

TrackChecksums::TrackChecksums(const PlannedFile& file) {
  if (file.wholeTrack) accurate_.emplace(file.Frames() * kSamplesPerFrame, file.firstAudioTrack, file.lastAudioTrack);
  frameCrcs_.reserve(file.Frames());
}

void TrackChecksums::AddFrame(const std::uint8_t* frame) {
  const std::uint32_t crc = CrcOf(frame, kFrameBytes);
  frameCrcs_.push_back(crc);
  // The file's CRC is made of its frames' CRCs, so no byte is run through CRC32 twice.
  wholeFramesCrc_ = static_cast<std::uint32_t>(crc32_combine(wholeFramesCrc_, crc, static_cast<z_off_t>(kFrameBytes)));
  peak_ = std::max(peak_, FramePeak(frame));
}

void TrackChecksums::Add(std::span<const std::uint8_t> audio) {
  bytes_ += audio.size();
  if (accurate_) accurate_->Add(audio);
  const std::uint8_t* next = audio.data();
  std::size_t left = audio.size();
  if (partialBytes_ != 0) {
    const std::size_t take = std::min(left, kFrameBytes - partialBytes_);
    std::memcpy(partial_.data() + partialBytes_, next, take);
    partialBytes_ += take;
    next += take;
    left -= take;
    if (partialBytes_ < kFrameBytes) return;
    AddFrame(partial_.data());
    partialBytes_ = 0;
  }
  for (; left >= kFrameBytes; next += kFrameBytes, left -= kFrameBytes) AddFrame(next);
  if (left != 0) {
    std::memcpy(partial_.data(), next, left);
    partialBytes_ = left;
  }
}

std::uint32_t TrackChecksums::Crc() const {
  if (partialBytes_ == 0) return wholeFramesCrc_;
  return static_cast<std::uint32_t>(crc32_z(wholeFramesCrc_, partial_.data(), partialBytes_));
}

}  // namespace pelorin::ripper
