// The tests' one WAV reader. Two ways in: the audio of any WAV file, whatever chunks stand before
// it, so that the tests hold what the tool wrote, and what flac decoded, to the audio that went
// in; and the canonical 44-byte header the engine writes, parsed strictly, so that the tests see
// its every field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelorin::testing {

struct ParsedWav {
  std::uint32_t riffSize = 0;
  std::uint32_t dataSize = 0;
  std::vector<std::uint8_t> header;  // the first 44 bytes
  std::vector<std::uint8_t> data;    // dataSize bytes from offset 44
};

// Null unless the file holds at least a 44-byte header and the data it announces.
std::optional<ParsedWav> ParseWav(const std::string& path);

// Hands the bytes of the file's "data" chunk to `take` in pieces. False, with a reason, when
// the file cannot be read or is no RIFF/WAVE file.
bool ReadWavData(const std::filesystem::path& path, const std::function<void(std::span<const std::uint8_t>)>& take,
                 std::string& error);

}  // namespace pelorin::testing
