// Reads back the audio of a WAV file, whatever chunks stand before it: the tests hold what the
// tool wrote, and what flac decoded, to the audio that went in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace pelorin::testing {

// Hands the bytes of the file's "data" chunk to `take` in pieces. False, with a reason, when
// the file cannot be read or is no RIFF/WAVE file.
bool ReadWavData(const std::filesystem::path& path, const std::function<void(std::span<const std::uint8_t>)>& take,
                 std::string& error);

}  // namespace pelorin::testing
