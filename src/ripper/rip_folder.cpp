#include "ripper/rip_folder.h"

#include <filesystem>
#include <fstream>

namespace pelorin::ripper {

bool PrepareFolder(const RipPlan& plan, const std::string& cueText, std::string& error) {
  const std::filesystem::path folder = plan.cueSheet.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "--out " + folder.string() + ": not a folder that can be made";
    return false;
  }
  std::ofstream cue(plan.cueSheet, std::ios::binary | std::ios::trunc);
  cue << cueText;
  if (!cue.flush()) {
    error = "--out " + folder.string() + ": cannot write files there";
    return false;
  }
  return true;
}

}  // namespace pelorin::ripper
