#include "ripper/output/mp3_writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <string_view>
#include <system_error>

#include "cd/frame_sizes.h"
#include "platform/file_storage.h"
#include "ripper/output/safe_name.h"

namespace pelorin::ripper {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
// -V 2: transparent for nearly everyone at about 190 kbit/s, what CD rippers offer first.
constexpr int kVbrQuality = 2;
// libmp3lame's own bounds for what one call may hand back.
constexpr std::size_t kFlushBytes = 7200;
std::size_t EncodedBound(std::size_t samples) { return samples * 5 / 4 + kFlushBytes; }

// Where taggers read each field from in ID3v2.3, the version libmp3lame writes: a frame of its
// own, or a TXXX frame under the description they give it. A field not listed goes in a TXXX
// frame under its own name (BARCODE), as taggers keep what ID3 has no frame for.
struct Id3Field {
  std::string_view field;
  const char* frame;  // null: not written
  const char* description = nullptr;
  std::string_view total = {};  // the field whose value follows this one's after a '/'
};
constexpr Id3Field kId3Fields[] = {
    {"TITLE", "TIT2"},
    {"ARTIST", "TPE1"},
    {"ALBUM", "TALB"},
    {"ALBUMARTIST", "TPE2"},
    {"TRACKNUMBER", "TRCK", nullptr, "TRACKTOTAL"},
    {"TRACKTOTAL", nullptr},
    {"DISCNUMBER", "TPOS", nullptr, "DISCTOTAL"},
    {"DISCTOTAL", nullptr},
    {"DATE", "TYER"},
    {"ISRC", "TSRC"},
    {"MUSICBRAINZ_DISCID", "TXXX", "MusicBrainz Disc Id"},
    {"MUSICBRAINZ_ALBUMID", "TXXX", "MusicBrainz Album Id"},
    {"MUSICBRAINZ_ALBUMARTISTID", "TXXX", "MusicBrainz Album Artist Id"},
    {"MUSICBRAINZ_ARTISTID", "TXXX", "MusicBrainz Artist Id"},
    {"MUSICBRAINZ_RELEASETRACKID", "TXXX", "MusicBrainz Release Track Id"},
    // Taggers read the recording's id from a UFID frame only, which libmp3lame cannot write; a
    // TXXX frame of it would be one that nothing reads.
    {"MUSICBRAINZ_TRACKID", nullptr},
};

std::string_view ValueOf(const Comments& comments, std::string_view field) {
  for (const auto& [key, value] : comments) {
    if (key == field) return value;
  }
  return {};
}

// Frame ids with their texts, a TXXX frame's as "description=text", as libmp3lame takes them.
std::vector<std::pair<std::string, std::string>> Id3Frames(const Comments& comments) {
  std::vector<std::pair<std::string, std::string>> frames;
  for (const auto& comment : comments) {
    const std::string& key = comment.first;
    const std::string& value = comment.second;
    const auto* known = std::find_if(std::begin(kId3Fields), std::end(kId3Fields),
                                     [&key](const Id3Field& field) { return field.field == key; });
    if (known == std::end(kId3Fields)) {
      frames.emplace_back("TXXX", key + "=" + value);
    } else if (known->description != nullptr) {
      frames.emplace_back("TXXX", known->description + ("=" + value));
    } else if (known->frame != nullptr) {
      std::string text = value;
      // ID3v2.3 holds the year alone in TYER.
      if (key == "DATE") text.resize(std::min<std::size_t>(text.size(), 4));
      if (const auto total = ValueOf(comments, known->total); !total.empty()) (text += '/') += total;
      frames.emplace_back(known->frame, std::move(text));
    }
  }
  return frames;
}

// UTF-16 with its byte order mark and a closing zero, as libmp3lame takes text that Latin-1
// cannot hold; a byte that starts no UTF-8 character is read as Latin-1, as CD-Text's are.
std::vector<unsigned short> Utf16(std::string_view text) {
  std::vector<unsigned short> out{0xFEFF};
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    char32_t point = static_cast<unsigned char>(text[i]);
    if (length > 1) {
      point &= 0x7Fu >> length;
      for (std::size_t k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    i += std::max<std::size_t>(length, 1);
    if (point > 0xFFFF) {
      point -= 0x10000;
      out.push_back(static_cast<unsigned short>(0xD800 | point >> 10));
      out.push_back(static_cast<unsigned short>(0xDC00 | (point & 0x3FF)));
    } else {
      out.push_back(static_cast<unsigned short>(point));
    }
  }
  out.push_back(0);
  return out;
}

// libmp3lame's messages would reach the terminal among the tool's own; its failures show in
// what its calls return.
void Quiet(const char*, va_list) {}

std::string SystemReason() { return std::generic_category().message(errno); }

}  // namespace

void Mp3Writer::EncoderClose::operator()(lame_global_struct* encoder) const { lame_close(encoder); }

Mp3Writer::Mp3Writer(std::map<std::string, Comments> comments) : comments_(std::move(comments)) {}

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
  // ID3v2 alone: ID3v1 holds 30 Latin-1 bytes a field and nothing of album artists, discs,
  // ISRCs or ids, and every player that reads it reads ID3v2 too.
  id3tag_init(lame);
  id3tag_v2_only(lame);
  if (const auto found = comments_.find(path); found != comments_.end()) {
    for (const auto& [frame, text] : Id3Frames(found->second)) {
      if (id3tag_set_textinfo_utf16(lame, frame.c_str(), Utf16(text).data()) != 0) {
        return Fail(path + ": the tag " + frame + " cannot be written");
      }
    }
  }
  // The tag is ours to write, so that we know where the audio starts for the LAME tag.
  lame_set_write_id3tag_automatic(lame, 0);
  if (!set || lame_init_params(lame) < 0) return Fail(path + ": the MP3 encoder refused its settings");
  std::vector<unsigned char> tag(lame_get_id3v2_tag(lame, nullptr, 0));
  if (!tag.empty() && lame_get_id3v2_tag(lame, tag.data(), tag.size()) != tag.size()) {
    return Fail(path + ": the tag cannot be made");
  }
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
