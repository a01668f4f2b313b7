#include "ripper/output/flac_writer.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cd/frame_sizes.h"

namespace pelorin::ripper {
namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kBitsPerSample = 16;
constexpr unsigned kSampleRate = 44100;
// flac's own default: a good size for the time it takes.
constexpr unsigned kCompression = 5;
// Room, beyond the tags the file is written with, for those added after the rip (the
// AccurateRip verdict) and a tagger's later edits.
constexpr unsigned kPaddingBytes = 8192;

// 16-bit little-endian samples widened for the encoder, in one pass the compiler can vectorise.
void Widen(const std::uint8_t* from, std::size_t count, FLAC__int32* to) {
  for (std::size_t k = 0; k < count; ++k) {
    to[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(from[2 * k] | from[2 * k + 1] << 8));
  }
}

}  // namespace

FlacWriter::FlacWriter(std::map<std::string, Comments> comments, TagStyle style)
    : comments_(std::move(comments)), style_(std::move(style)) {}

FlacWriter::~FlacWriter() { Release(); }

void FlacWriter::Release() {
  if (encoder_ != nullptr) FLAC__stream_encoder_delete(encoder_);
  encoder_ = nullptr;
  if (padding_ != nullptr) FLAC__metadata_object_delete(padding_);
  padding_ = nullptr;
}

bool FlacWriter::Open(const std::string& path, std::uint32_t frames) {
  Release();
  error_.clear();
  carried_ = 0;
  path_ = path;
  encoder_ = FLAC__stream_encoder_new();
  padding_ = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
  if (encoder_ == nullptr || padding_ == nullptr) {
    error_ = path + ": no memory for the FLAC encoder";
    Release();
    return false;
  }
  const auto found = comments_.find(path);
  padding_->length = kPaddingBytes + static_cast<unsigned>(FlacTagBytes(
                                         found != comments_.end() ? found->second : Comments{}, style_));
  if (!SetRipEncoding(encoder_, std::uint64_t{frames} * kSamplesPerFrame) ||
      !FLAC__stream_encoder_set_metadata(encoder_, &padding_, 1)) {
    error_ = path + ": the FLAC encoder refused its settings";
    Release();
    return false;
  }
  const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_file(encoder_, path.c_str(), nullptr, nullptr);
  if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    // The file could not be opened: errno still holds the system's reason for the guard above.
    error_.clear();
    Release();
    return false;
  }
  return true;
}

bool FlacWriter::Write(std::span<const std::uint8_t> audio) {
  if (encoder_ == nullptr) return false;
  // Left then right; a write may end inside a stereo sample, whose bytes wait for the next one.
  // The buffer is the writer's own and keeps its size, so a rip allocates it once.
  samples_.clear();
  std::size_t used = 0;
  if (carried_ > 0) {
    used = std::min(sizeof carry_ - carried_, audio.size());
    std::memcpy(carry_ + carried_, audio.data(), used);
    carried_ += used;
    if (carried_ < sizeof carry_) return true;
    samples_.resize(2);
    Widen(carry_, 2, samples_.data());
    carried_ = 0;
  }
  const std::size_t whole = (audio.size() - used) / sizeof carry_ * sizeof carry_;
  const std::size_t before = samples_.size();
  samples_.resize(before + whole / 2);
  Widen(audio.data() + used, whole / 2, samples_.data() + before);
  carried_ = audio.size() - used - whole;
  if (carried_ > 0) std::memcpy(carry_, audio.data() + used + whole, carried_);
  if (samples_.empty()) return true;
  if (FLAC__stream_encoder_process_interleaved(encoder_, samples_.data(), static_cast<unsigned>(samples_.size() / 2))) {
    return true;
  }
  error_ = path_ + ": " + FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder_)];
  return false;
}

bool FlacWriter::Close() {
  if (encoder_ == nullptr) return false;
  // The stream info written at the start is mended with the true length and checksum here.
  const bool finished = FLAC__stream_encoder_finish(encoder_) && carried_ == 0;
  if (!finished && error_.empty()) error_ = path_ + ": the FLAC file could not be finished";
  Release();
  if (!finished) return false;
  // The tags go into the room the encoder left, in front of the audio.
  const auto found = comments_.find(path_);
  const auto tagged = WriteFileTags(path_, AudioFormat::Flac, found != comments_.end() ? found->second : Comments{}, style_);
  if (!tagged.Ok()) error_ = tagged.Error();
  return tagged.Ok();
}

bool SetRipEncoding(FLAC__StreamEncoder* encoder, std::uint64_t samples) {
  return FLAC__stream_encoder_set_channels(encoder, kChannels) &&
         FLAC__stream_encoder_set_bits_per_sample(encoder, kBitsPerSample) &&
         FLAC__stream_encoder_set_sample_rate(encoder, kSampleRate) &&
         FLAC__stream_encoder_set_compression_level(encoder, kCompression) &&
         // Checked against the audio as it is encoded, as `flac --verify` does.
         FLAC__stream_encoder_set_verify(encoder, true) &&
         FLAC__stream_encoder_set_total_samples_estimate(encoder, samples);
}

}  // namespace pelorin::ripper
