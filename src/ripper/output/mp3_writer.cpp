#include "ripper/output/mp3_writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <string_view>
#include <system_error>

#include "cd/frame_sizes.h"
#include "platform/file_storage.h"

namespace pelorin::ripper {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// -V 2: transparent for nearly everyone at about 190 kbit/s, what CD rippers offer first.
constexpr int kVbrQuality = 2;
// libmp3lame's own bounds for what one call may hand back.
constexpr std::size_t kFlushBytes = 7200;
std::size_t EncodedBound(std::size_t samples) { return samples * 5 / 4 + kFlushBytes; }

// libmp3lame's messages would reach the terminal among the tool's own; its failures show in
// what its calls return.
void Quiet(const char*, va_list) {}

std::string SystemReason() { return std::generic_category().message(errno); }

}  // namespace

void Mp3Writer::EncoderClose::operator()(lame_global_struct* encoder) const { lame_close(encoder); }

Mp3Writer::Mp3Writer(std::map<std::string, Comments> comments, TagStyle style)
    : comments_(std::move(comments)), style_(std::move(style)) {}

bool Mp3Writer::Fail(const std::string& why) {
  const int reason = errno;
  if (error_.empty()) error_ = why;
  file_.reset();
  encoder_.reset();
  errno = reason;
  return false;
}

bool Mp3Writer::Put(const unsigned char* bytes, std::size_t size) {
  if (std::fwrite(bytes, 1, size, file_.get()) == size) return true;
  return Fail(path_ + " cannot be written: " + SystemReason());
}

bool Mp3Writer::Open(const std::string& path, std::uint32_t frames) {
  file_.reset();
  error_.clear();
  carried_ = 0;
  path_ = path;
  encoder_.reset(lame_init());
  lame_t lame = encoder_.get();
  if (lame == nullptr) return Fail(path + ": no memory for the MP3 encoder");
  lame_set_errorf(lame, Quiet);
  lame_set_debugf(lame, Quiet);
  lame_set_msgf(lame, Quiet);
  const bool set = lame_set_in_samplerate(lame, kSampleRate) == 0 && lame_set_num_channels(lame, kChannels) == 0 &&
                   lame_set_num_samples(lame, frames * kSamplesPerFrame) == 0 &&
                   lame_set_VBR(lame, vbr_default) == 0 && lame_set_VBR_q(lame, kVbrQuality) == 0;
  // The tag is ours to write, so that we know where the audio starts for the LAME tag. ID3v2
  // alone: ID3v1 holds 30 Latin-1 bytes a field and nothing of album artists, discs, ISRCs or
  // ids, and every player that reads it reads ID3v2 too.
  lame_set_write_id3tag_automatic(lame, 0);
  if (!set || lame_init_params(lame) < 0) return Fail(path + ": the MP3 encoder refused its settings");
  const auto found = comments_.find(path);
  const std::vector<std::uint8_t> tag = RenderId3Tag(found != comments_.end() ? found->second : Comments{}, style_);
  // The rip made the file a moment ago under a name of its own; only that file is written.
  file_.reset(platform::OpenMadeFile(path));
  if (file_ == nullptr) return Fail(path + " cannot be created: " + SystemReason());
  audioStart_ = static_cast<long>(tag.size());
  return Put(tag.data(), tag.size());
}

bool Mp3Writer::Write(std::span<const std::uint8_t> audio) {
  if (encoder_ == nullptr) return false;
  // 16-bit little-endian samples, left then right; a write may end inside a stereo sample.
  samples_.clear();
  for (const std::uint8_t byte : audio) {
    carry_[carried_++] = byte;
    if (carried_ < 4) continue;
    samples_.push_back(static_cast<std::int16_t>(carry_[0] | carry_[1] << 8));
    samples_.push_back(static_cast<std::int16_t>(carry_[2] | carry_[3] << 8));
    carried_ = 0;
  }
  const std::size_t pairs = samples_.size() / 2;
  if (pairs == 0) return true;
  encoded_.resize(EncodedBound(pairs));
  const int size = lame_encode_buffer_interleaved(encoder_.get(), samples_.data(), static_cast<int>(pairs),
                                                  encoded_.data(), static_cast<int>(encoded_.size()));
  if (size < 0) return Fail(path_ + ": the MP3 encoder failed (" + std::to_string(size) + ")");
  return Put(encoded_.data(), static_cast<std::size_t>(size));
}

bool Mp3Writer::Close() {
  if (encoder_ == nullptr) return false;
  if (carried_ != 0) return Fail(path_ + ": the audio ends inside a sample");
  encoded_.resize(kFlushBytes);
  const int size = lame_encode_flush(encoder_.get(), encoded_.data(), static_cast<int>(encoded_.size()));
  if (size < 0) return Fail(path_ + ": the MP3 encoder failed (" + std::to_string(size) + ")");
  if (!Put(encoded_.data(), static_cast<std::size_t>(size))) return false;
  // The encoder left a frame before the audio for what it knows only now: the number of frames,
  // its delay and padding, without which players guess the length and play a gap.
  encoded_.resize(lame_get_lametag_frame(encoder_.get(), nullptr, 0));
  if (!encoded_.empty()) {
    if (lame_get_lametag_frame(encoder_.get(), encoded_.data(), encoded_.size()) != encoded_.size()) {
      return Fail(path_ + ": the MP3 encoder made no LAME tag");
    }
    if (std::fseek(file_.get(), audioStart_, SEEK_SET) != 0) return Fail(path_ + " cannot be finished: " + SystemReason());
    if (!Put(encoded_.data(), encoded_.size())) return false;
  }
  encoder_.reset();
  // Written out here: a full disk may show only now.
  if (std::fclose(file_.release()) != 0) return Fail(path_ + " cannot be finished: " + SystemReason());
  return true;
}

}  // namespace pelorin::ripper
