#include "ripper/output/rip_folder.h"

#include <filesystem>
#include <fstream>

#include "ripper/output/file_commit.h"

namespace pelorin::ripper {

Result<Done> PrepareFolder(const RipPlan& plan) {
  const std::filesystem::path folder = plan.cueSheet.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    return Result<Done>::Fail(RequestField::Folder, "folder " + folder.string() + ": not a folder that can be made");
  }
  // The cue sheet's marked name is the probe: the sheet is written through it after the rip,
  // and an earlier rip's sheet under the final name stays as it is until then.
  const std::filesystem::path probe = MarkedPath(plan.cueSheet);
  const bool written = static_cast<bool>(std::ofstream(probe, std::ios::binary | std::ios::trunc).flush());
  std::filesystem::remove(probe, ec);
  if (!written) {
    return Result<Done>::Fail(RequestField::Folder, "folder " + folder.string() + ": cannot write files there");
  }
  return Done{};
}

}  // namespace pelorin::ripper
