#include "ripper/output/rip_folder.h"

#include <filesystem>

#include "platform/file_storage.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {

Result<Done> PrepareFolder(const RipPlan& plan) {
  const std::filesystem::path& folder = plan.folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    return Result<Done>::Fail(RequestField::Folder, "folder " + folder.string() + ": not a folder that can be made");
  }
  // The probe is a file of its own, made new and removed: no name the rip or anyone else uses is
  // opened, so nothing a link there names is touched.
  const std::filesystem::path probe = TemporaryPath(plan.cueSheet);
  const bool written = platform::CreateNewFile(probe);
  if (written) std::filesystem::remove(probe, ec);
  if (!written) {
    return Result<Done>::Fail(RequestField::Folder, "folder " + folder.string() + ": cannot write files there");
  }
  return Done{};
}

}  // namespace pelorin::ripper
