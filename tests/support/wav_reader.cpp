/*
 * Reads WAV files in two ways. One loads the whole file and takes its sizes from the fixed offsets
 * of a 44-byte header; the other walks the chunks from the start of a stream until it meets the
 * audio, so it needs no fixed layout. Both decode sizes with the same little-endian helper. The
 * streaming way can return false after `take` has already received pieces, so a caller must not
 * treat those as a complete file.
 */
#include "support/wav_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include "support/file_contents.h"

namespace pelorin::testing {
namespace {

// Each byte is widened before its shift, so a top byte of 0x80 or more cannot overflow a signed
// int. Example: 44 AC 00 00 gives 0xAC44, which is 44100.
std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

}  // namespace

std::optional<ParsedWav> ParseWav(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  if (bytes.size() < 44) return std::nullopt;
  ParsedWav wav;
  wav.header.assign(bytes.begin(), bytes.begin() + 44);
  wav.riffSize = LittleEndian32(&bytes[4]);
  wav.dataSize = LittleEndian32(&bytes[40]);
  // The subtraction cannot wrap, since the size is at least 44 here. Bytes after the announced
  // data are accepted and left out.
  if (bytes.size() - 44 < wav.dataSize) return std::nullopt;
  wav.data.assign(bytes.begin() + 44, bytes.begin() + 44 + wav.dataSize);
  return wav;
}

bool ReadWavData(const std::filesystem::path& path, const std::function<void(std::span<const std::uint8_t>)>& take,
                 std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const auto fail = [&](const std::string& why) {
    error = path.string() + ": " + why;
    return false;
  };
  if (!in) return fail("cannot be opened");
  std::array<std::uint8_t, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return fail("is not a WAV file");
  }
  std::array<std::uint8_t, 8> chunk{};
  while (in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) {
    std::uint32_t size = LittleEndian32(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "data", 4) != 0) {
      // Chunks are padded to an even length.
      in.seekg(static_cast<std::streamoff>(size) + (size & 1u), std::ios::cur);
      continue;
    }
    std::vector<std::uint8_t> piece(64 * 1024);
    while (size != 0) {
      const std::size_t want = std::min<std::size_t>(piece.size(), size);
      in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(want));
      // A short read sets the stream's fail state but still delivers bytes, so the count decides.
      // A size of 100000 comes as 65536 and then 34464 bytes.
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got == 0) return fail("ends inside its data chunk");
      take({piece.data(), got});
      size -= static_cast<std::uint32_t>(got);
    }
    return true;
  }
  return fail("has no data chunk");
}

}  // namespace pelorin::testing
