// POSIX body of the drive-type seam: the drives the system lists, and a letter is a CD-ROM drive
// when the table maps it to a virtual drive that loads, or to an existing device node.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/drive_table.h"
#include "platform/drive_table_system.h"

namespace pelorin::platform {

namespace {

bool IsSrName(std::string_view name) {
  return name.size() > 2 && name.rfind("sr", 0) == 0 &&
         std::all_of(name.begin() + 2, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Numeric order, so that sr10 follows sr9.
void SortNumerically(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
}

std::vector<std::string> SrNamesIn(const char* folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (IsSrName(name)) names.push_back(name);
  }
  SortNumerically(names);
  return names;
}

}  // namespace

std::vector<std::string> CdromInfoDriveNames(std::string_view info) {
  constexpr std::string_view kLabel = "drive name:";
  std::vector<std::string> names;
  for (std::size_t at = 0; at < info.size();) {
    const std::size_t end = std::min(info.find('\n', at), info.size());
    const std::string_view line = info.substr(at, end - at);
    at = end + 1;
    if (line.rfind(kLabel, 0) != 0) continue;
    std::istringstream words{std::string(line.substr(kLabel.size()))};
    for (std::string name; words >> name;) {
      if (IsSrName(name)) names.push_back(name);
    }
  }
  SortNumerically(names);
  return names;
}

// The drives the system lists, each with its node: the kernel's CD-ROM list first, then the
// block devices of the sr kind, and only then what /dev holds, so that a machine whose node has
// another name or sits elsewhere still shows its drives.
std::vector<DriveMapping> SystemDriveMappings() {
  std::vector<std::string> names;
  if (std::ifstream info("/proc/sys/dev/cdrom/info"); info) {
    std::ostringstream text;
    text << info.rdbuf();
    names = CdromInfoDriveNames(text.str());
  }
  if (names.empty()) names = SrNamesIn("/sys/class/block");
  if (names.empty()) names = SrNamesIn("/dev");
  std::vector<DriveMapping> mappings;
  char letter = 'D';
  for (const auto& name : names) {
    if (letter > 'Z') break;
    mappings.push_back({letter++, "/dev/" + name});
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
