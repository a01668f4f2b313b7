#include "ripper/verify/log_toc.h"

#include <cstdio>
#include <string>

namespace pelorin::ripper {

std::optional<DiscLayout> TocOfRipLog(std::string_view log) {
  const auto at = log.find("\nTable of contents\n");
  if (at == std::string_view::npos) return std::nullopt;
  log.remove_prefix(at + 1);
  DiscLayout disc;
  bool header = true;
  while (!log.empty()) {
    const auto end = log.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string line(log.substr(0, end));
    log.remove_prefix(end + 1);
    if (header) {
      header = line.find("Track") == std::string::npos;
      continue;
    }
    int leadOut = 0;
    if (std::sscanf(line.c_str(), " Lead-out %d", &leadOut) == 1) {
      if (disc.tracks.empty() || leadOut <= disc.tracks.back().start) return std::nullopt;
      disc.leadOut = leadOut;
      return disc;
    }
    int number = 0;
    int start = 0;
    int length = 0;
    char type[8] = {};
    if (std::sscanf(line.c_str(), " %d %d %d %*s %*s %7s", &number, &start, &length, type) != 4 || number < 0 ||
        number > 99 || start < 0 || length <= 0) {
      return std::nullopt;
    }
    if (!disc.tracks.empty() && (number <= disc.tracks.back().number || start <= disc.tracks.back().start)) {
      return std::nullopt;
    }
    disc.tracks.push_back({.number = number, .start = start, .length = length, .audio = std::string(type) == "audio"});
  }
  return std::nullopt;
}

}  // namespace pelorin::ripper
