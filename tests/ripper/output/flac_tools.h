// What Debian's flac and metaflac make of a FLAC file: the oracles the tests hold the tool's
// FLAC files to, rather than the decoder the tool reads them with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pelorin::testing {

// Both are on PATH; tests that need them skip without.
bool FlacToolsPresent();
// The file's audio as 16-bit little-endian stereo; empty when flac finds the file damaged.
std::vector<std::uint8_t> FlacDecoded(const std::filesystem::path& flac);
// The Vorbis comments, one NAME=value a line.
std::string FlacTags(const std::filesystem::path& flac);
// Where each FLAC frame of the file starts, in bytes from the start of the file.
std::vector<std::uint64_t> FlacFrameOffsets(const std::filesystem::path& flac);

}  // namespace pelorin::testing
