// The files this process holds open under a folder (and /dev/full, which runs write to).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace pelorin::soak {

inline std::vector<std::string> OpenFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::string> open;
  std::error_code error;
  const std::string prefix = folder.string() + "/";
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    const std::string target = std::filesystem::read_symlink(fd.path(), unreadable).string();
    if (!unreadable && (target.rfind(prefix, 0) == 0 || target == "/dev/full")) open.push_back(target);
  }
  return open;
}

}  // namespace pelorin::soak
