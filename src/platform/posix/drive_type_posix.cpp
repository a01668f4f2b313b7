// POSIX body of the drive-type seam: a letter is a CD-ROM drive when the table maps it to a
// virtual drive that loads, or to an existing device node.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/drive_table.h"
#include "platform/drive_table_system.h"

namespace pelorin::platform {

std::vector<DriveMapping> SystemDriveMappings() {
  std::vector<std::string> nodes;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 2 && name.rfind("sr", 0) == 0 &&
        std::all_of(name.begin() + 2, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      nodes.push_back(entry.path().string());
    }
  }
  // Numeric order, so that sr10 follows sr9.
  std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::vector<DriveMapping> mappings;
  char letter = 'D';
  for (const auto& node : nodes) {
    if (letter > 'Z') break;
    mappings.push_back({letter++, node});
  }
  return mappings;
}

DriveType GetDriveTypeOfRoot(const char* rootPath) {
  if (rootPath == nullptr || !std::isalpha(static_cast<unsigned char>(rootPath[0])) || rootPath[1] != ':') {
    return DriveType::NoRootDirectory;
  }
  const auto mapping = DriveTable::Lookup(rootPath[0]);
  if (!mapping) return DriveType::NoRootDirectory;
  if (mapping->IsVirtual()) {
    return DriveTable::VirtualDevice(mapping->letter) != nullptr ? DriveType::CdRom : DriveType::NoRootDirectory;
  }
  struct stat info {};
  if (::stat(mapping->target.c_str(), &info) != 0) return DriveType::NoRootDirectory;
  return S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode) ? DriveType::CdRom : DriveType::Unknown;
}

}  // namespace pelorin::platform
