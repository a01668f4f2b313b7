// pelorin vdrive: runs another program with a virtual drive in place of a device node, through
// the preload library (src/vdrive). The command has a grammar of its own, a program and its
// arguments after the options, so it reads its own arguments.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "emulator/drive/virtual_drive_table.h"
#include "vdrive/launch.h"

namespace pelorin::cli {

ExitStatus RunVdrive(const std::vector<std::string>& args) {
  if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
    WriteOut(vdrive::kLaunchUsage);
    return ExitStatus::Success;
  }
  std::string error;
  const auto request = vdrive::ParseLaunchArguments(args, error);
  if (!request) return Fail(ExitStatus::Usage, "vdrive: " + error + " (see 'pelorin vdrive --help')");
  // The drive is built here once before the program starts, so that a bad image is reported by
  // the tool, in its own words, rather than as a failed open inside another program.
  if (emulator::MakeVirtualDrive(request->image, error) == nullptr) return Fail(ExitStatus::Usage, error);
  std::error_code ignored;
  const auto tool = std::filesystem::read_symlink("/proc/self/exe", ignored);
  const std::string library = vdrive::FindPreloadLibrary(tool.parent_path().string(), error);
  if (library.empty()) return Fail(ExitStatus::Failed, "vdrive: " + error);
  const std::string why = vdrive::Exec(*request, library);
  return Fail(ExitStatus::Failed, "vdrive: " + why);
}

}  // namespace pelorin::cli
