#include "ripper/output/track_checksums.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "cd/frame_sizes.h"
#include "ripper/output/crc32.h"

namespace pelorin::ripper {
namespace {


// A little-endian sample, read as one 16-bit load where the machine is little-endian itself.
std::int16_t SampleAt(const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::int16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  } else {
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
  }
}

// Joining a frame's CRC onto the file's needs the operator that moves a CRC past 2352 bytes;
// zlib makes it once here instead of in every crc32_combine, which was most of that call.
uLong FrameCombineOperator() {
  static const uLong op = crc32_combine_gen(static_cast<z_off_t>(kFrameBytes));
  return op;
}

std::uint16_t FramePeak(const std::uint8_t* frame) {
  // The frame's lowest and highest sample, each kept in 16 bits: as plain lanes of int16 the
  // compiler takes eight samples a step with the packed min and max, where widening
  // every sample to its magnitude first made this a tenth of the rip. The magnitude is taken
  // once, of the two, in 32 bits, so that -32768 gives 32768.
  std::int16_t low = 0;
  std::int16_t high = 0;
  for (std::size_t i = 0; i < kFrameBytes; i += 2) {
    const std::int16_t value = SampleAt(frame + i);
    low = value < low ? value : low;
    high = value > high ? value : high;
  }
  return static_cast<std::uint16_t>(std::max(-std::int32_t{low}, std::int32_t{high}));
}

std::uint32_t CrcOf(const std::uint8_t* bytes, std::size_t count) { return Crc32Of(0, bytes, count); }

}  // namespace

TrackChecksums::TrackChecksums(const PlannedFile& file) {
  if (file.wholeTrack) accurate_.emplace(file.Frames() * kSamplesPerFrame, file.firstAudioTrack, file.lastAudioTrack);
  frameCrcs_.reserve(file.Frames());
}

void TrackChecksums::AddFrame(const std::uint8_t* frame) {
  const std::uint32_t crc = CrcOf(frame, kFrameBytes);
  frameCrcs_.push_back(crc);
  // The file's CRC is made of its frames' CRCs, so no byte is run through CRC32 twice.
  wholeFramesCrc_ = static_cast<std::uint32_t>(crc32_combine_op(wholeFramesCrc_, crc, FrameCombineOperator()));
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
  return Crc32Of(wholeFramesCrc_, partial_.data(), partialBytes_);
}

}  // namespace pelorin::ripper
