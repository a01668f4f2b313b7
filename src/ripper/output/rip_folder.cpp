#include "ripper/output/rip_folder.h"

#include <filesystem>
#include <fstream>

#include "ripper/output/file_commit.h"

namespace pelorin::ripper {

bool PrepareFolder(const RipPlan& plan, std::string& error) {
  const std::filesystem::path folder = plan.cueSheet.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "--out " + folder.string() + ": not a folder that can be made";
    return false;
  }
  // The cue sheet's marked name is the probe: the sheet is written through it after the rip,
  // and an earlier rip's sheet under the final name stays as it is until then.
  const std::filesystem::path probe = MarkedPath(plan.cueSheet);
  const bool written = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc).flush());
  std::filesystem::remove(probe, ec);
  if (!written) {
    error = "--out " + folder.string() + ": cannot write files there";
    return false;
  }
  return true;
}

}  // namespace pelorin::ripper
