// Starting a program with a virtual drive in place of a device node: the preload library's
// place, the environment that tells it what to emulate, and the exec itself (never a shell).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelorin::vdrive {

struct LaunchRequest {
  std::string image;               // "sample", or a .cue sheet or .json description file
  std::string node = "/dev/sr0";   // the absolute path the program opens
  std::optional<std::string> report;  // a file each process appends its drive report to
  bool countingClock = false;      // count the drive's time without waiting for it
  std::vector<std::string> program;   // the program and its arguments
};

// The arguments after `pelorin vdrive`:
//   [--image FILE | --virtual] [--node PATH] [--report FILE] [--count-drive-time] [--] PROGRAM ARGS...
// Everything from the program's name on is the program's. Nothing, with the reason, when the
// line cannot be used.
std::optional<LaunchRequest> ParseLaunchArguments(const std::vector<std::string>& args, std::string& error);

inline constexpr char kLaunchUsage[] =
    "usage: pelorin vdrive [--image FILE | --virtual] [--node PATH] [--report FILE] [--count-drive-time]\n"
    "                      [--] PROGRAM [ARGS...]\n"
    "Runs PROGRAM with a virtual drive in place of the device node PATH (default /dev/sr0):\n"
    "  --image FILE          the drive: a .cue sheet or a .json description file\n"
    "  --virtual             the drive holds the built-in sample disc\n"
    "  --node PATH           the node the program opens, an absolute path\n"
    "  --report FILE         each process appends a line of JSON: the drive's time and commands\n"
    "  --count-drive-time    count the drive's timing model without waiting for it\n";

// The library beside the tool (`toolDirectory`), in ../lib/pelorin from it (the installed
// layout), or where this build made it; only a regular file that nobody but its owner (root or
// the user) may change. Empty with the reason when there is none.
std::string FindPreloadLibrary(const std::string& toolDirectory, std::string& error);

// The program's path: as given when it has a slash, else the first match in PATH's absolute
// folders (never the current folder). Empty with the reason when there is none.
std::string FindProgram(const std::string& name, const char* path, std::string& error);

// The environment the program runs in: `environment` with LD_PRELOAD and the library's
// variables set; another preload the user had stays after ours. Paths are made absolute, since
// the program may change folders.
std::vector<std::string> LaunchEnvironment(const LaunchRequest& request, const std::string& library,
                                           const std::vector<std::string>& environment);

// Replaces this process with the program; returns only with the reason it could not.
std::string Exec(const LaunchRequest& request, const std::string& library);

}  // namespace pelorin::vdrive
