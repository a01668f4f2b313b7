// Reading WAV files back: our own strict parse of the canonical header, and the answers of
// sox and Python's wave module, which know nothing of our code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace pelorin::testing {

struct ParsedWav {
  std::uint32_t riffSize = 0;
  std::uint32_t dataSize = 0;
  std::vector<std::uint8_t> header;  // the first 44 bytes
  std::vector<std::uint8_t> data;    // dataSize bytes from offset 44
};

// Null unless the file holds at least a 44-byte header and the data it announces.
std::optional<ParsedWav> ParseWav(const std::string& path);

// Sample frames (4 bytes each) as each tool reports them; null when the tool is missing or
// refuses the file.
std::optional<long long> SoxiSamples(const std::string& path);
std::optional<long long> PythonWaveFrames(const std::string& path);

// Both tools must open the file and count this many CD frames. The Windows build, which runs
// under Wine without them, leaves the check to the native build.
void ExpectToolsSeeFrames(const std::string& path, long long cdFrames);

}  // namespace pelorin::testing
