#include "ripper/secure/flac_audio.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "cd/frame_sizes.h"
#include "platform/file_storage.h"
#include "ripper/output/flac_decoding.h"
#include "ripper/output/flac_writer.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {
namespace {


// Audio bytes from `byteAt` on, in the file's order; the receiver may change them before they
// go any further.
using DecodedAudio = std::function<void(std::uint64_t byteAt, std::span<std::uint8_t> audio)>;

struct Decoding {
  std::uint64_t next = 0;  // the next sample wanted
  std::uint64_t end = 0;
  const DecodedAudio* take = nullptr;
  std::vector<std::uint8_t> bytes;
  FlacStreamInfo info;
  bool failed = false;
};

FLAC__StreamDecoderWriteStatus TakeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* data) {
  auto& decoding = *static_cast<Decoding*>(data);
  const FLAC__FrameHeader& header = frame->header;
  const std::uint64_t at = header.number.sample_number;
  // Samples before the wanted ones are passed over; samples missing before them would leave a
  // hole that nothing may fill.
  if (header.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER || header.channels != 2 ||
      header.bits_per_sample != 16 || at > decoding.next) {
    decoding.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  const std::uint64_t from = decoding.next;
  const std::uint64_t to = std::min<std::uint64_t>(at + header.blocksize, decoding.end);
  if (from >= to) return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  decoding.bytes.resize((to - from) * kSampleBytes);
  InterleaveSamples(channels, from - at, to - at, decoding.bytes.data());
  (*decoding.take)(from * kSampleBytes, decoding.bytes);
  decoding.next = to;
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// A damaged stream is never read around: what it would give in its place is not the rip's audio.
void TakeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  static_cast<Decoding*>(data)->failed = true;
}

struct DecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};
struct EncoderDeleter {
  void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};

// Decodes samples [first, end) of the file and hands them over in order; `end` past the file's
// audio decodes nothing. The stream info's MD5 of the audio is held against a whole decoding.
// Also tells the number of samples and whether the file is CD audio, which a decoding of
// nothing at the start asks for alone.
//
// The decoder does not report a damaged frame that it meets while it seeks, so it is sent a
// whole frame's length before the first sample wanted: what it finds there is passed over, and
// every frame that holds wanted samples is decoded, and checked, after the seek.
bool Decode(const std::string& path, std::uint64_t first, std::uint64_t end, const DecodedAudio& take,
            Decoding& decoding) {
  const std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
  if (decoder == nullptr || !FLAC__stream_decoder_set_md5_checking(decoder.get(), true)) return false;
  decoding.next = first;
  decoding.end = end;
  decoding.take = &take;
  if (FLAC__stream_decoder_init_file(decoder.get(), path.c_str(), TakeFrame, TakeStreamInfo<Decoding>, TakeError, &decoding) !=
      FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    return false;
  }
  bool ok = FLAC__stream_decoder_process_until_end_of_metadata(decoder.get()) && decoding.info.cdAudio &&
            end <= decoding.info.samples;
  if (ok && first > decoding.info.longestBlock) {
    ok = FLAC__stream_decoder_seek_absolute(decoder.get(), first - decoding.info.longestBlock);
  }
  while (ok && !decoding.failed && decoding.next < end &&
         FLAC__stream_decoder_get_state(decoder.get()) != FLAC__STREAM_DECODER_END_OF_STREAM) {
    ok = FLAC__stream_decoder_process_single(decoder.get());
  }
  ok = ok && !decoding.failed && decoding.next >= end;
  // Finishing compares the MD5 of what was decoded, which only the whole audio can match.
  const bool md5Matches = FLAC__stream_decoder_finish(decoder.get());
  return ok && (md5Matches || first != 0 || end != decoding.info.samples);
}

bool Decode(const std::string& path, std::uint64_t first, std::uint64_t end, const DecodedAudio& take) {
  Decoding decoding;
  return Decode(path, first, end, take, decoding);
}

// The file's metadata as the encoder is to write it again: everything but the stream info,
// which the encoder makes from the audio.
class Metadata {
 public:
  explicit Metadata(const std::string& path) {
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    FLAC__Metadata_Iterator* it = FLAC__metadata_iterator_new();
    read_ = chain != nullptr && it != nullptr && FLAC__metadata_chain_read(chain, path.c_str());
    if (read_) {
      FLAC__metadata_iterator_init(it, chain);
      do {
        if (FLAC__metadata_iterator_get_block_type(it) == FLAC__METADATA_TYPE_STREAMINFO) continue;
        FLAC__StreamMetadata* copy = FLAC__metadata_object_clone(FLAC__metadata_iterator_get_block(it));
        if (copy == nullptr) read_ = false;
        if (copy != nullptr) blocks_.push_back(copy);
      } while (FLAC__metadata_iterator_next(it));
    }
    if (it != nullptr) FLAC__metadata_iterator_delete(it);
    if (chain != nullptr) FLAC__metadata_chain_delete(chain);
  }
  ~Metadata() {
    for (FLAC__StreamMetadata* block : blocks_) FLAC__metadata_object_delete(block);
  }
  Metadata(const Metadata&) = delete;
  Metadata& operator=(const Metadata&) = delete;

  bool Read() const { return read_; }
  // The encoder keeps the pointers, not the blocks: they must outlive its finishing.
  bool GiveTo(FLAC__StreamEncoder* encoder) {
    return blocks_.empty() ||
           FLAC__stream_encoder_set_metadata(encoder, blocks_.data(), static_cast<unsigned>(blocks_.size()));
  }

 private:
  bool read_ = false;
  std::vector<FLAC__StreamMetadata*> blocks_;
};

// Samples as the encoder takes them, from 16-bit little-endian bytes, left then right.
void ToSamples(std::span<const std::uint8_t> audio, std::vector<FLAC__int32>& samples) {
  samples.resize(audio.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(audio[2 * i] | audio[2 * i + 1] << 8);
  }
}

}  // namespace

std::filesystem::path MendingPath(const std::string& path) { return SiblingTemporary(path, kMendingSuffix); }

std::unique_ptr<FlacAudio> FlacAudio::Open(const std::string& path) {
  Decoding decoding;
  if (!Decode(path, 0, 0, [](std::uint64_t, std::span<std::uint8_t>) {}, decoding)) return nullptr;
  return std::unique_ptr<FlacAudio>(new FlacAudio(path, decoding.info.samples));
}

void FlacAudio::Overlay(std::uint64_t byteAt, std::span<std::uint8_t> audio) const {
  const std::uint64_t byteEnd = byteAt + audio.size();
  for (auto it = mends_.lower_bound(static_cast<std::int32_t>(byteAt / kFrameBytes));
       it != mends_.end() && static_cast<std::uint64_t>(it->first) * kFrameBytes < byteEnd; ++it) {
    const std::uint64_t frameAt = static_cast<std::uint64_t>(it->first) * kFrameBytes;
    const std::uint64_t from = std::max(frameAt, byteAt);
    const std::uint64_t to = std::min(frameAt + kFrameBytes, byteEnd);
    std::memcpy(audio.data() + (from - byteAt), it->second.data() + (from - frameAt), to - from);
  }
}

std::vector<std::uint8_t> FlacAudio::Read(std::int32_t first, std::uint32_t frames) {
  if (first < 0) return {};
  const std::uint64_t firstSample = static_cast<std::uint64_t>(first) * kSamplesPerFrame;
  const std::uint64_t endSample = firstSample + std::uint64_t{frames} * kSamplesPerFrame;
  if (endSample > samples_) return {};
  std::vector<std::uint8_t> audio(std::uint64_t{frames} * kFrameBytes);
  const std::uint64_t base = firstSample * kSampleBytes;
  const bool read = Decode(path_, firstSample, endSample, [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
    std::memcpy(audio.data() + (at - base), bytes.data(), bytes.size());
  });
  if (!read) return {};
  Overlay(base, audio);
  return audio;
}

bool FlacAudio::Replace(std::int32_t first, std::span<const std::uint8_t> audio) {
  if (first < 0 || audio.size() % kFrameBytes != 0 ||
      (static_cast<std::uint64_t>(first) * kFrameBytes + audio.size()) / kSampleBytes > samples_) {
    return false;
  }
  for (std::size_t at = 0; at < audio.size(); at += kFrameBytes) {
    const auto frame = audio.subspan(at, kFrameBytes);
    mends_[first + static_cast<std::int32_t>(at / kFrameBytes)].assign(frame.begin(), frame.end());
  }
  return true;
}

bool FlacAudio::ReadWhole(const std::function<void(std::span<const std::uint8_t>)>& take) {
  return Decode(path_, 0, samples_, [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
    Overlay(at, bytes);
    take(bytes);
  });
}

bool FlacAudio::Finish() {
  const bool finished = mends_.empty() || Rewrite();
  mends_.clear();
  return finished;
}

bool FlacAudio::Rewrite() const {
  const std::filesystem::path mending = MendingPath(path_);
  std::error_code error;
  // A regular file under the name is what a mend cut short left; anything else is not ours.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(mending, error))) {
    std::filesystem::remove(mending, error);
  }
  // Made new, so that the encoder opens a file of its own and nothing a link there names.
  if (!platform::CreateNewFile(mending)) return false;

  Metadata metadata(path_);
  const std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
  if (!metadata.Read() || encoder == nullptr || !SetRipEncoding(encoder.get(), samples_) ||
      !metadata.GiveTo(encoder.get())) {
    return false;
  }
  const bool started = FLAC__stream_encoder_init_file(encoder.get(), mending.c_str(), nullptr, nullptr) ==
                       FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  bool encoded = started;
  std::vector<FLAC__int32> samples;
  const bool decoded = started && Decode(path_, 0, samples_, [&](std::uint64_t at, std::span<std::uint8_t> bytes) {
                         if (!encoded) return;
                         Overlay(at, bytes);
                         ToSamples(bytes, samples);
                         encoded = FLAC__stream_encoder_process_interleaved(encoder.get(), samples.data(),
                                                                            static_cast<unsigned>(samples.size() / 2));
                       });
  // Finishing writes the stream info and ends the encoder's check of every frame it encoded.
  const bool written = FLAC__stream_encoder_finish(encoder.get()) && decoded && encoded;
  if (written) std::filesystem::rename(mending, path_, error);
  if (!written || error) {
    std::filesystem::remove(mending, error);
    return false;
  }
  return true;
}

}  // namespace pelorin::ripper
