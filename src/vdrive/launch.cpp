/*
 * Turns a command line into a running program whose preload library emulates a drive.
 * ParseLaunchArguments fills a LaunchRequest and FindPreloadLibrary supplies the library's path;
 * Exec takes both, resolves the program with FindProgram and builds its environment with
 * LaunchEnvironment before it replaces the process. Failures come back as text for the caller to
 * show: an empty result with the reason in `error`, or, from Exec, the reason itself.
 */
#include "vdrive/launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "vdrive/environment.h"

extern char** environ;

namespace pelorin::vdrive {
namespace {

// A missing file fails like an unfit one, so FindPreloadLibrary just moves on to its next
// candidate. stat follows symbolic links, so the type, mode and owner are those of the target:
// mode 0755 passes, 0775 fails on the group's write bit.
bool Trusted(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return info.st_uid == 0 || info.st_uid == ::getuid();
}

std::string Absolute(const std::string& path) {
  std::error_code ignored;
  const auto absolute = std::filesystem::absolute(path, ignored);
  // absolute() gives an empty path on failure, and the path then stands as given. From /home/u,
  // ../disc.cue becomes /home/disc.cue.
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

}  // namespace

std::optional<LaunchRequest> ParseLaunchArguments(const std::vector<std::string>& args, std::string& error) {
  LaunchRequest request;
  bool sample = false;
  std::optional<std::string> image;
  std::size_t at = 0;
  const auto value = [&](const std::string& option) -> std::optional<std::string> {
    if (at + 1 >= args.size() || args[at + 1].empty()) {
      error = option + " needs a value";
      return std::nullopt;
    }
    // Steps onto the value; the loop's own ++at then passes it.
    return args[++at];
  };
  for (; at < args.size(); ++at) {
    const std::string& arg = args[at];
    if (arg == "--") {
      ++at;
      break;
    }
    // The first word without a dash is the program, and `at` stays on it: for --virtual --node
    // /dev/sr1 play -x it stops at 3, and -x goes to play.
    if (arg.empty() || arg.front() != '-') break;
    if (arg == "--virtual") {
      sample = true;
    } else if (arg == "--count-drive-time") {
      request.countingClock = true;
    } else if (arg == "--image" || arg == "--node" || arg == "--report") {
      auto given = value(arg);
      if (!given) return std::nullopt;
      if (arg == "--image") image = *given;
      if (arg == "--node") request.node = *given;
      if (arg == "--report") request.report = *given;
    } else {
      error = "unknown option '" + arg + "' (the program's own options follow its name)";
      return std::nullopt;
    }
  }
  if (sample == image.has_value()) {
    error = "choose the drive with one of --image and --virtual";
    return std::nullopt;
  }
  request.image = sample ? "sample" : *image;
  // 4095 characters and the terminator just fill PATH_MAX, the size of the buffer that realpath's
  // callers provide.
  if (request.node.empty() || request.node.front() != '/' || request.node.size() >= 4096) {
    error = "--node needs an absolute path";
    return std::nullopt;
  }
  if (at >= args.size()) {
    error = "no program to run";
    return std::nullopt;
  }
  request.program.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  return request;
}

std::string FindPreloadLibrary(const std::string& toolDirectory, std::string& error) {
  std::vector<std::string> candidates;
  // A relative folder would make the choice of library depend on the current one. From /opt/p/bin
  // the second candidate is /opt/p/lib/pelorin/libpelorin_vdrive.so.
  if (!toolDirectory.empty() && toolDirectory.front() == '/') {
    candidates.push_back(toolDirectory + "/" + kLibraryName);
    candidates.push_back(
        (std::filesystem::path(toolDirectory).parent_path() / "lib" / "pelorin" / kLibraryName).string());
  }
#ifdef PELORIN_VDRIVE_BUILD_LIBRARY
  candidates.push_back(PELORIN_VDRIVE_BUILD_LIBRARY);
#endif
  for (const auto& candidate : candidates) {
    if (Trusted(candidate)) return candidate;
  }
  error = std::string(kLibraryName) + " is neither beside the tool nor in its lib/pelorin folder" +
          " (or others may change it)";
  return {};
}

std::string FindProgram(const std::string& name, const char* path, std::string& error) {
  if (name.empty()) {
    error = "no program to run";
    return {};
  }
  if (name.find('/') != std::string::npos) return name;
  // An unset PATH gets these default folders; one that is set but empty finds nothing.
  std::string_view folders = path == nullptr ? "/usr/local/bin:/usr/bin:/bin" : path;
  while (true) {
    const auto colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') {
      const std::string candidate = std::string(folder) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  error = name + ": not found in PATH";
  return {};
}

std::vector<std::string> LaunchEnvironment(const LaunchRequest& request, const std::string& library,
                                           const std::vector<std::string>& environment) {
  const auto named = [](const std::string& entry, std::string_view name) {
    // The = must follow at once, so a longer variable that merely starts with the name is kept.
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
  };
  std::vector<std::string> result;
  std::string preload = library;
  for (const auto& entry : environment) {
    if (named(entry, "LD_PRELOAD")) {
      const std::string theirs = entry.substr(std::strlen("LD_PRELOAD="));
      if (!theirs.empty()) preload += ":" + theirs;
      continue;
    }
    // Dropped even when nothing replaces them: a report or clock setting inherited from an outer
    // launch must not act on this one. The trace variable is not listed and passes through.
    if (named(entry, kNodeVariable) || named(entry, kImageVariable) || named(entry, kReportVariable) ||
        named(entry, kClockVariable)) {
      continue;
    }
    result.push_back(entry);
  }
  // With the library /b.so and an inherited LD_PRELOAD=/a.so this gives /b.so:/a.so, so the
  // library's functions are found first and their look-up of the next definition can reach the
  // other's.
  result.push_back("LD_PRELOAD=" + preload);
  result.push_back(std::string(kNodeVariable) + "=" + request.node);
  result.push_back(std::string(kImageVariable) + "=" + (request.image == "sample" ? request.image : Absolute(request.image)));
  if (request.report) result.push_back(std::string(kReportVariable) + "=" + Absolute(*request.report));
  if (request.countingClock) result.push_back(std::string(kClockVariable) + "=count");
  return result;
}

std::string Exec(const LaunchRequest& request, const std::string& library) {
  if (request.program.empty()) return "no program to run";
  std::string error;
  const std::string program = FindProgram(request.program.front(), std::getenv("PATH"), error);
  if (program.empty()) return error;
  std::vector<std::string> current;
  for (char** e = environ; *e != nullptr; ++e) current.emplace_back(*e);
  const auto environment = LaunchEnvironment(request, library, current);
  std::vector<char*> argv;
  // The pointers borrow from request.program and `environment`, which must stay unchanged until
  // execve. argv[0] remains the name as typed, not the path found.
  for (const auto& arg : request.program) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  ::execve(program.c_str(), argv.data(), envp.data());
  return program + ": " + std::strerror(errno);
}

}  // namespace pelorin::vdrive
