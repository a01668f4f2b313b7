/*
 * Runs the flac and metaflac programs and turns their output into audio bytes, tags and frame
 * positions for tests to compare with. Each call starts its own process, and nothing is kept
 * between calls.
 */
#include "ripper/output/flac_tools.h"

#include <sstream>

#include "support/run_process.h"

namespace pelorin::testing {

bool FlacToolsPresent() {
  return RunProcess({"flac", "--version"}).status == 0 && RunProcess({"metaflac", "--version"}).status == 0;
}

std::vector<std::uint8_t> FlacDecoded(const std::filesystem::path& flac) {
  const auto run = RunProcess({"flac", "--silent", "--decode", "--stdout", "--force-raw-format", "--endian=little",
                               "--sign=signed", flac.string()});
  // Drops whatever was decoded before the failure, so partial audio cannot pass for a result.
  if (run.status != 0) return {};
  return {run.out.begin(), run.out.end()};
}

std::string FlacTags(const std::filesystem::path& flac) {
  return RunProcess({"metaflac", "--export-tags-to=-", flac.string()}).out;
}

std::vector<std::uint64_t> FlacFrameOffsets(const std::filesystem::path& flac) {
  // flac's analysis starts a line for each frame with "frame=N\toffset=BYTES\t...".
  std::istringstream lines(RunProcess({"flac", "--silent", "--analyze", "--stdout", flac.string()}).out);
  std::vector<std::uint64_t> offsets;
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("\toffset=");
    // The 8 skips the tab and "offset="; stoull then stops at the next tab.
    if (line.rfind("frame=", 0) == 0 && at != std::string::npos) offsets.push_back(std::stoull(line.substr(at + 8)));
  }
  return offsets;
}

}  // namespace pelorin::testing
