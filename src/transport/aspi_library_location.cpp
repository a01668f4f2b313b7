#include "transport/aspi_library_location.h"

#include <cstdlib>

#include "platform/dynamic_library.h"

namespace pelorin {
namespace {

// The folders come from the platform in its own spelling; joining with the separator that
// the folder already uses keeps Windows paths in backslashes, as its loader wants them.
std::string JoinPath(const std::string& directory, const char* name) {
  const char separator = directory.find('\\') != std::string::npos ? '\\' : '/';
  std::string path = directory;
  if (path.back() != separator) path += separator;
  return path + name;
}

}  // namespace

std::vector<std::string> AspiLibraryCandidates(const char* setting, const std::string& systemDirectory,
                                               const std::string& programDirectory) {
  if (setting != nullptr && *setting != '\0') return {setting};
  std::vector<std::string> candidates;
  // An unknown folder is skipped rather than joined into a bare name.
  for (const std::string* directory : {&systemDirectory, &programDirectory}) {
    if (!directory->empty()) candidates.push_back(JoinPath(*directory, kAspiLibraryName));
  }
  return candidates;
}

std::vector<std::string> AspiLibraryCandidates() {
  return AspiLibraryCandidates(std::getenv(kAspiLibrarySetting), platform::SystemLibraryDirectory(),
                               platform::HostProgramDirectory());
}

}  // namespace pelorin
