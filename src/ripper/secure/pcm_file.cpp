/*
 * Opens a ripped file as audio that can be read and mended by frame, choosing the handler from its
 * first four bytes. WAV is handled here, with each call opening the file anew, so a read sees the
 * mends written before it; FLAC goes to FlacAudio. The free functions at the end open the audio
 * for a single read or a full checksum pass.
 */
#include "ripper/secure/pcm_file.h"

#include <array>
#include <cstring>
#include <fstream>

#include "cd/frame_sizes.h"
#include "engine/wav_header.h"
#include "ripper/secure/flac_audio.h"

namespace pelorin::ripper {
namespace {


// The frame index is widened before the multiplication, so the offset is not worked out in 32
// bits.
std::streamoff AudioAt(std::int32_t frame) {
  return static_cast<std::streamoff>(kWavHeaderBytes) + static_cast<std::streamoff>(frame) * kFrameBytes;
}

// The canonical header the rip writes stands before the audio, so frames are found by their
// offset and mended where they lie.
class WavAudio final : public MendableAudio {
 public:
  explicit WavAudio(std::string path) : path_(std::move(path)) {}

  std::vector<std::uint8_t> Read(std::int32_t first, std::uint32_t frames) override {
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::uint8_t> audio(static_cast<std::size_t>(frames) * kFrameBytes);
    in.seekg(AudioAt(first));
    in.read(reinterpret_cast<char*>(audio.data()), static_cast<std::streamsize>(audio.size()));
    // A range that runs past the end gives nothing at all, not frames padded with the buffer's
    // zeros.
    if (!in || in.gcount() != static_cast<std::streamsize>(audio.size())) return {};
    return audio;
  }

  bool Replace(std::int32_t first, std::span<const std::uint8_t> audio) override {
    // Opening for both input and output keeps the file's contents; output alone would truncate it.
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(AudioAt(first));
    file.write(reinterpret_cast<const char*>(audio.data()), static_cast<std::streamsize>(audio.size()));
    // Stream errors stick, so this one test after the flush also covers a failed open, seek or
    // write.
    return static_cast<bool>(file.flush());
  }

  // Every mend went to the file as it was made.
  bool Finish() override { return true; }

  // Whatever follows the header is audio, as much of it as there is.
  bool ReadWhole(const std::function<void(std::span<const std::uint8_t>)>& take) override {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(kWavHeaderBytes));
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kFrameBytes) * 64);
    while (in) {
      in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
      // The last read may fail for being short and still bring bytes, so they are counted and
      // handed over before the loop tests the stream.
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) break;
      take(std::span(chunk).first(got));
    }
    return true;
  }

 private:
  std::string path_;
};

}  // namespace

std::unique_ptr<MendableAudio> OpenMendableAudio(const std::string& path) {
  std::array<char, 4> magic{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(magic.data(), magic.size())) return nullptr;
  if (std::memcmp(magic.data(), "RIFF", magic.size()) == 0) return std::make_unique<WavAudio>(path);
  if (std::memcmp(magic.data(), "fLaC", magic.size()) == 0) return FlacAudio::Open(path);
  return nullptr;
}

std::vector<std::uint8_t> ReadPcmFrames(const std::string& path, std::int32_t first, std::uint32_t frames) {
  const auto audio = OpenMendableAudio(path);
  return audio == nullptr ? std::vector<std::uint8_t>{} : audio->Read(first, frames);
}

TrackChecksums ChecksumsOfPcmFile(const std::string& path, const PlannedFile& planned) {
  TrackChecksums sums(planned);
  const auto audio = OpenMendableAudio(path);
  const bool whole =
      audio != nullptr && audio->ReadWhole([&sums](std::span<const std::uint8_t> piece) { sums.Add(piece); });
  // After a failure `sums` may already hold some pieces, so fresh checksums are returned in its
  // place.
  return whole ? sums : TrackChecksums(planned);
}

}  // namespace pelorin::ripper
