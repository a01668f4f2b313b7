#include "ripper/output/flac_writer.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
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
    : comments_(std::move(comments)), style_(std::move(style)), samples_(std::make_unique<FLAC__int32[]>(kPiecePairs * 2)) {}

FlacWriter::~FlacWriter() { Release(); }

void FlacWriter::Release() {
  if (encoder_ != nullptr) FLAC__stream_encoder_delete(encoder_);
  encoder_ = nullptr;
  if (padding_ != nullptr) FLAC__metadata_object_delete(padding_);
  padding_ = nullptr;
}

bool FlacWriter::Open(const std::string& path, std::uint32_t frames) { return Open(path, frames, nullptr); }

bool FlacWriter::Open(const std::string& path, std::uint32_t frames, std::FILE* file) {
  // Until libFLAC takes it, the file is closed on every way out.
  const auto drop = [&file] {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
  };
  Release();
  error_.clear();
  carried_ = 0;
  path_ = path;
  encoder_ = FLAC__stream_encoder_new();
  padding_ = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
  if (encoder_ == nullptr || padding_ == nullptr) {
    error_ = path + ": no memory for the FLAC encoder";
    Release();
    drop();
    return false;
  }
  const auto found = comments_.find(path);
  padding_->length = kPaddingBytes + static_cast<unsigned>(FlacTagBytes(
                                         found != comments_.end() ? found->second : Comments{}, style_));
  if (!SetRipEncoding(encoder_, std::uint64_t{frames} * kSamplesPerFrame) ||
      !FLAC__stream_encoder_set_metadata(encoder_, &padding_, 1)) {
    error_ = path + ": the FLAC encoder refused its settings";
    Release();
    drop();
    return false;
  }
  // libFLAC owns a file given to it from here on, and closes it when the encoder finishes.
  const FLAC__StreamEncoderInitStatus status =
      file != nullptr ? FLAC__stream_encoder_init_FILE(encoder_, std::exchange(file, nullptr), nullptr, nullptr)
                      : FLAC__stream_encoder_init_file(encoder_, path.c_str(), nullptr, nullptr);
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
  if (carried_ > 0) {
    const std::size_t used = std::min(sizeof carry_ - carried_, audio.size());
    std::memcpy(carry_ + carried_, audio.data(), used);
    carried_ += used;
    audio = audio.subspan(used);
    if (carried_ < sizeof carry_) return true;
    carried_ = 0;
    Widen(carry_, 2, samples_.get());
    if (!Encode(1)) return false;
  }
  // Widened a piece at a time into the writer's own buffer, so that a write of any length needs
  // no memory of its own and the piece is still in the cache when the encoder reads it.
  while (audio.size() >= sizeof carry_) {
    const std::size_t pairs = std::min(audio.size() / sizeof carry_, kPiecePairs);
    Widen(audio.data(), pairs * 2, samples_.get());
    if (!Encode(pairs)) return false;
    audio = audio.subspan(pairs * sizeof carry_);
  }
  carried_ = audio.size();
  if (carried_ > 0) std::memcpy(carry_, audio.data(), carried_);
  return true;
}

bool FlacWriter::Encode(std::size_t pairs) {
  if (FLAC__stream_encoder_process_interleaved(encoder_, samples_.get(), static_cast<unsigned>(pairs))) return true;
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
         // Each frame is decoded again as it is encoded and compared with the audio given
         // (`flac --verify`): the rip's checksums are taken from that audio, so only this shows
         // that the file holds it. It costs about 40 % more encoding CPU, on threads the reads
         // never wait for.
         FLAC__stream_encoder_set_verify(encoder, true) &&
         FLAC__stream_encoder_set_total_samples_estimate(encoder, samples);
}

}  // namespace pelorin::ripper
