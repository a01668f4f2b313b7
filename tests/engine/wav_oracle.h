// WAV files as tools that know nothing of our code see them: sox and Python's wave module. Our
// own reading of them is support/wav_reader.h, included here for the tests that use both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/wav_reader.h"

namespace pelorin::testing {

// Sample frames (4 bytes each) as each tool reports them; null when the tool is missing or
// refuses the file.
std::optional<long long> SoxiSamples(const std::string& path);
std::optional<long long> PythonWaveFrames(const std::string& path);

// Both tools must open the file and count this many CD frames. The Windows build, which runs
// under Wine without them, leaves the check to the native build.
void ExpectToolsSeeFrames(const std::string& path, long long cdFrames);

}  // namespace pelorin::testing
