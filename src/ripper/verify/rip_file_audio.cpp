#include "ripper/verify/rip_file_audio.h"

#include <FLAC/stream_decoder.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cd/frame_sizes.h"
#include "platform/file_storage.h"
#include "ripper/output/flac_decoding.h"

namespace pelorin::ripper {
namespace {

using Take = std::function<void(std::span<const std::uint8_t>)>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t Le32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

bool ReadExactly(std::FILE* file, void* into, std::size_t bytes) { return std::fread(into, 1, bytes, file) == bytes; }

class WavFile final : public RipFileAudio {
 public:
  WavFile(std::filesystem::path folder, std::string name, std::uint64_t bytes, std::uint64_t dataAt)
      : RipFileAudio(std::move(folder), std::move(name), bytes), dataAt_(dataAt) {}

  // The chunks up to "data": the format must be plain PCM of CD audio.
  static Result<std::shared_ptr<RipFileAudio>> Read(std::FILE* file, const std::filesystem::path& folder,
                                                    const std::string& name) {
    using Answer = Result<std::shared_ptr<RipFileAudio>>;
    std::array<std::uint8_t, 12> riff{};
    if (!ReadExactly(file, riff.data(), riff.size()) || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
      return Answer::Fail("is not a WAV file (no WAVE header)");
    }
    std::uint64_t at = riff.size();
    bool format = false;
    while (true) {
      std::array<std::uint8_t, 8> chunk{};
      if (!ReadExactly(file, chunk.data(), chunk.size())) return Answer::Fail("is a WAV file without audio (no data chunk)");
      at += chunk.size();
      const std::uint32_t size = Le32(chunk.data() + 4);
      if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
        std::array<std::uint8_t, 16> fmt{};
        if (size < fmt.size() || !ReadExactly(file, fmt.data(), fmt.size())) return Answer::Fail("has a damaged WAV header");
        const std::uint16_t tag = Le16(fmt.data());
        if ((tag != 1 && tag != 0xFFFE) || Le16(fmt.data() + 2) != 2 || Le32(fmt.data() + 4) != 44100 ||
            Le16(fmt.data() + 14) != 16) {
          return Answer::Fail("is not CD audio (16-bit stereo PCM at 44.1 kHz)");
        }
        format = true;
        if (std::fseek(file, static_cast<long>(size + (size & 1) - fmt.size()), SEEK_CUR) != 0) {
          return Answer::Fail("has a damaged WAV header");
        }
      } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
        if (!format) return Answer::Fail("has a WAV data chunk before its format");
        return Answer(std::make_shared<WavFile>(folder, name, size, at));
      } else if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
        return Answer::Fail("has a damaged WAV header");
      }
      at += size + (size & 1);
    }
  }

  Result<Done> Read(std::uint64_t first, std::uint64_t end, const Take& take) const override {
    const OwnedFile file(Reopen());
    if (!file) return Result<Done>::Fail("cannot be read: " + std::string(std::strerror(errno)));
    if (std::fseek(file.get(), static_cast<long>(dataAt_ + first), SEEK_SET) != 0) {
      return Result<Done>::Fail("is cut short");
    }
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(kFrameBytes) * 64);
    for (std::uint64_t at = first; at < end;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), end - at));
      const std::size_t got = std::fread(piece.data(), 1, want, file.get());
      if (got != want) {
        return Result<Done>::Fail("is cut short: its header promises " + std::to_string(bytes_) +
                                  " bytes of audio, it holds " + std::to_string(at + got));
      }
      take(std::span(piece).first(got));
      at += got;
    }
    return Done{};
  }

  std::optional<std::uint64_t> WavAudioAt() const override { return dataAt_; }

 private:
  std::uint64_t dataAt_;
};

struct Decoding {
  std::uint64_t first = 0;  // bytes of the audio wanted
  std::uint64_t end = 0;
  std::uint64_t next = 0;   // the byte the next frame must start at
  const Take* take = nullptr;
  std::vector<std::uint8_t> bytes;
  FlacStreamInfo info;
  std::string error;
};

FLAC__StreamDecoderWriteStatus TakeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* data) {
  auto& decoding = *static_cast<Decoding*>(data);
  const FLAC__FrameHeader& header = frame->header;
  if (header.channels != 2 || header.bits_per_sample != 16 ||
      header.number_type != FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER ||
      header.number.sample_number * kSampleBytes != decoding.next) {
    decoding.error = "has damaged FLAC frames";
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  decoding.bytes.resize(std::size_t{header.blocksize} * kSampleBytes);
  InterleaveSamples(channels, 0, header.blocksize, decoding.bytes.data());
  const std::uint64_t at = decoding.next;
  decoding.next += decoding.bytes.size();
  const std::uint64_t from = std::max(at, decoding.first);
  const std::uint64_t to = std::min(decoding.next, decoding.end);
  if (from < to) (*decoding.take)(std::span(decoding.bytes).subspan(from - at, to - from));
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// A damaged frame is never decoded around: what would stand in its place is not the rip's audio.
void TakeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
  auto& decoding = *static_cast<Decoding*>(data);
  if (decoding.error.empty()) decoding.error = "has damaged FLAC frames";
}

struct DecoderDeleter {
  void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

// Decodes the whole file from its start, so that every frame's CRC and the MD5 of all its audio
// are checked, handing over the bytes of [first, end). With `infoOnly`, stops after the stream
// info. The decoder takes the file and closes it.
Result<Done> Decode(std::FILE* file, Decoding& decoding, bool infoOnly) {
  const std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
  if (decoder == nullptr || !FLAC__stream_decoder_set_md5_checking(decoder.get(), true)) {
    std::fclose(file);
    return Result<Done>::Fail("cannot be decoded: no FLAC decoder");
  }
  if (FLAC__stream_decoder_init_FILE(decoder.get(), file, TakeFrame, TakeStreamInfo<Decoding>, TakeError, &decoding) !=
      FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    std::fclose(file);
    return Result<Done>::Fail("cannot be decoded");
  }
  if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder.get()) || decoding.info.samples == 0) {
    return Result<Done>::Fail("is not a FLAC file this tool can read (no stream info, or no length in it)");
  }
  if (!decoding.info.cdAudio) return Result<Done>::Fail("is not CD audio (16-bit stereo at 44.1 kHz)");
  if (infoOnly) return Done{};
  const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
  const bool md5Matches = FLAC__stream_decoder_finish(decoder.get());
  if (!decoding.error.empty()) return Result<Done>::Fail(decoding.error);
  if (!decoded || decoding.next != decoding.info.samples * kSampleBytes) {
    return Result<Done>::Fail("is cut short: its stream info promises " + std::to_string(decoding.info.samples) +
                              " samples, it holds " + std::to_string(decoding.next / kSampleBytes));
  }
  if (!md5Matches) return Result<Done>::Fail("is damaged: the MD5 of its audio does not match its stream info");
  return Done{};
}

class FlacFile final : public RipFileAudio {
 public:
  FlacFile(std::filesystem::path folder, std::string name, std::uint64_t bytes)
      : RipFileAudio(std::move(folder), std::move(name), bytes) {}

  Result<Done> Read(std::uint64_t first, std::uint64_t end, const Take& take) const override {
    std::FILE* file = Reopen();
    if (file == nullptr) return Result<Done>::Fail("cannot be read: " + std::string(std::strerror(errno)));
    Decoding decoding{.first = first, .end = end, .next = 0, .take = &take, .bytes = {}, .info = {},
                      .error = {}};
    return Decode(file, decoding, false);
  }
};

}  // namespace

std::FILE* RipFileAudio::Reopen() const { return platform::OpenPlainFileIn(folder_, name_); }

Result<std::shared_ptr<RipFileAudio>> RipFileAudio::Open(const std::filesystem::path& folder, const std::string& name) {
  using Answer = Result<std::shared_ptr<RipFileAudio>>;
  std::FILE* opened = platform::OpenPlainFileIn(folder, name);
  if (opened == nullptr) {
    if (errno == ENOENT) return Answer::Fail("not found");
    if (errno == ELOOP) return Answer::Fail("is a symbolic link, which a verify never follows");
    if (errno == EINVAL) return Answer::Fail("is not a plain file");
    return Answer::Fail("cannot be read: " + std::string(std::strerror(errno)));
  }
  OwnedFile file(opened);
  std::array<char, 4> magic{};
  if (!ReadExactly(file.get(), magic.data(), magic.size())) return Answer::Fail("is neither a WAV nor a FLAC file");
  if (std::memcmp(magic.data(), "RIFF", 4) == 0) {
    std::rewind(file.get());
    return WavFile::Read(file.get(), folder, name);
  }
  if (std::memcmp(magic.data(), "fLaC", 4) == 0) {
    std::rewind(file.get());
    const Take none = [](std::span<const std::uint8_t>) {};
    Decoding decoding{.first = 0, .end = 0, .next = 0, .take = &none, .bytes = {}, .info = {}, .error = {}};
    const auto info = Decode(file.release(), decoding, true);
    if (!info.Ok()) return Answer::FailAs(info);
    return Answer(std::make_shared<FlacFile>(folder, name, decoding.info.samples * kSampleBytes));
  }
  return Answer::Fail("is neither a WAV nor a FLAC file");
}

}  // namespace pelorin::ripper
