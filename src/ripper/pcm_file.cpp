#include "ripper/pcm_file.h"

#include <fstream>

#include "engine/wav_header.h"

namespace pelorin::ripper {
namespace {

constexpr std::streamoff kFrameBytes = 2352;

std::streamoff AudioAt(std::int32_t frame) {
  return static_cast<std::streamoff>(kWavHeaderBytes) + static_cast<std::streamoff>(frame) * kFrameBytes;
}

}  // namespace

std::vector<std::uint8_t> ReadPcmFrames(const std::string& path, std::int32_t first, std::uint32_t frames) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> audio(static_cast<std::size_t>(frames) * kFrameBytes);
  in.seekg(AudioAt(first));
  in.read(reinterpret_cast<char*>(audio.data()), static_cast<std::streamsize>(audio.size()));
  if (!in || in.gcount() != static_cast<std::streamsize>(audio.size())) return {};
  return audio;
}

bool WritePcmFrames(const std::string& path, std::int32_t first, std::span<const std::uint8_t> audio) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(AudioAt(first));
  file.write(reinterpret_cast<const char*>(audio.data()), static_cast<std::streamsize>(audio.size()));
  return static_cast<bool>(file.flush());
}

TrackChecksums ChecksumsOfPcmFile(const std::string& path, const PlannedFile& planned) {
  TrackChecksums sums(planned);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(kWavHeaderBytes));
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kFrameBytes) * 64);
  while (in) {
    in.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    sums.Add(std::span(chunk).first(got));
  }
  return sums;
}

}  // namespace pelorin::ripper
