#include "scratch_folder.h"

#include <fstream>
#include <system_error>

#include "support/temp_dir.h"

namespace pelorin::fuzzing {

const std::filesystem::path& ScratchFolder() {
  static const testing::TempDir folder;
  return folder.Path();
}

std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string path = (ScratchFolder() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void EmptyScratchFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace pelorin::fuzzing
