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
// Room for the tags added after the rip (the AccurateRip verdict) and a tagger's later edits.
constexpr unsigned kPaddingBytes = 8192;

bool AppendComment(FLAC__StreamMetadata* block, const std::string& key, const std::string& value) {
  FLAC__StreamMetadata_VorbisComment_Entry entry;
  if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, key.c_str(), value.c_str())) {
    return false;
  }
  // The block takes the entry's storage.
  return FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false);
}

// 16-bit little-endian samples widened for the encoder, in one pass the compiler can vectorise.
void Widen(const std::uint8_t* from, std::size_t count, FLAC__int32* to) {
  for (std::size_t k = 0; k < count; ++k) {
    to[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(from[2 * k] | from[2 * k + 1] << 8));
  }
}

}  // namespace

FlacWriter::FlacWriter(std::map<std::string, Comments> comments)
    : comments_(std::move(comments)), samples_(std::make_unique<FLAC__int32[]>(kPiecePairs * 2)) {}

FlacWriter::~FlacWriter() { Release(); }

void FlacWriter::Release() {
  if (encoder_ != nullptr) FLAC__stream_encoder_delete(encoder_);
  encoder_ = nullptr;
  for (auto*& block : metadata_) {
    if (block != nullptr) FLAC__metadata_object_delete(block);
    block = nullptr;
  }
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
  metadata_[0] = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  metadata_[1] = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING);
  if (encoder_ == nullptr || metadata_[0] == nullptr || metadata_[1] == nullptr) {
    error_ = path + ": no memory for the FLAC encoder";
    Release();
    drop();
    return false;
  }
  metadata_[1]->length = kPaddingBytes;
  if (const auto found = comments_.find(path); found != comments_.end()) {
    for (const auto& [key, value] : found->second) {
      if (!AppendComment(metadata_[0], key, value)) {
        error_ = path + ": the tag " + key + " cannot be written";
        Release();
        drop();
        return false;
      }
    }
  }
  if (!SetRipEncoding(encoder_, std::uint64_t{frames} * kSamplesPerFrame) ||
      !FLAC__stream_encoder_set_metadata(encoder_, metadata_, 2)) {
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
  return finished;
}

bool SetRipEncoding(FLAC__StreamEncoder* encoder, std::uint64_t samples) {
  return FLAC__stream_encoder_set_channels(encoder, kChannels) &&
         FLAC__stream_encoder_set_bits_per_sample(encoder, kBitsPerSample) &&
         FLAC__stream_encoder_set_sample_rate(encoder, kSampleRate) &&
         FLAC__stream_encoder_set_compression_level(encoder, kCompression) &&
         // Not decoded again as it is encoded (`flac --verify`): that takes two thirds as long
         // as the encoding, flac itself does not do it unless asked, and a mended file's
         // checksums are taken again from the file itself.
         FLAC__stream_encoder_set_verify(encoder, false) &&
         FLAC__stream_encoder_set_total_samples_estimate(encoder, samples);
}

Result<Done> AddFlacComments(const std::string& path, const Comments& comments) {
  FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
  if (chain == nullptr) return Result<Done>::Fail(path + ": no memory to tag it");
  std::string error;
  if (!FLAC__metadata_chain_read(chain, path.c_str())) {
    error = path + ": cannot be read to tag it (" +
            FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)] + ")";
  } else {
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    FLAC__StreamMetadata* block = nullptr;
    if (it != nullptr) {
      FLAC__metadata_iterator_init(it, chain);
      do {
        if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
          block = FLAC__metadata_iterator_get_block(it);
        }
      } while (block == nullptr && FLAC__metadata_iterator_next(it));
      FLAC__metadata_iterator_delete(it);
    }
    for (const auto& [key, value] : comments) {
      if (block == nullptr || !AppendComment(block, key, value)) {
        error = path + ": the tag " + key + " cannot be added";
        break;
      }
    }
    // Padding before the rest: the blocks grow into it and the audio stays where it is.
    if (error.empty()) {
      FLAC__metadata_chain_sort_padding(chain);
      if (!FLAC__metadata_chain_write(chain, true, true)) {
        error = path + ": the tags cannot be written (" +
                FLAC__Metadata_ChainStatusString[FLAC__metadata_chain_status(chain)] + ")";
      }
    }
  }
  FLAC__metadata_chain_delete(chain);
  if (!error.empty()) return Result<Done>::Fail(error);
  return Done{};
}

}  // namespace pelorin::ripper
