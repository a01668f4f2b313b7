/*
 * Starts a child program with posix_spawnp, captures its two output streams and turns its end into
 * an exit status. RunProcess sends both streams to files and reads them after the child has ended,
 * while RunAndSignalAt and RunningProcess read standard output through a pipe so that they can
 * react while the child runs. All three go through Spawn and Wait, and a failed start leaves the
 * status at -1. The callers that run the tool first pass their entries through ToolEnvironment,
 * and Environment then lays those over the variables of the test process.
 */
#include "support/run_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "support/temp_dir.h"

extern char** environ;

namespace pelorin::testing {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The given entries replace the test's own of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& environment) {
  // Names are compared with their '=' included, so "PATH=/bin" is looked up as "PATH=" and a given
  // "PATHEXT=x" does not replace it. An inherited PELORIN_DRIVES is dropped in any case; one given
  // by the caller still arrives, because the given entries are appended afterwards.
  const auto replaced = [&](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    if (name == "PELORIN_DRIVES=") return true;
    for (const auto& given : environment) {
      if (std::string_view(given).substr(0, given.find('=') + 1) == name) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!replaced(*e)) env.emplace_back(*e);
  }
  env.insert(env.end(), environment.begin(), environment.end());
  return env;
}

// The result points into `strings`, which must outlive it and stay unchanged. The closing null is
// how posix_spawnp finds the end of the argument and environment lists.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with standard error into a file and standard output into a file or, with
// outPipe, a pipe whose reading end is returned there.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& outPath, const std::string& errPath, int* outPipe, std::string& error) {
  const auto env = Environment(environment);
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  int fds[2] = {-1, -1};
  if (outPipe != nullptr && pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads standard input gets end of file at once instead of waiting on the test's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outPipe != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (outPipe != nullptr) {
    // The parent must let go of its writing end, or read() on the other end would never report end
    // of file after the child exits.
    close(fds[1]);
    *outPipe = fds[0];
  }
  // posix_spawnp returns the error number itself, so the message is built from `failed` and not
  // from errno.
  if (failed != 0) {
    error = "cannot start " + args[0] + ": " + std::strerror(failed);
    return -1;
  }
  return pid;
}

// An exit with code 3 gives 3; a child ended by a signal has no exit code and gives -1.
int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// With files instead of pipes, the child can write any amount to both streams without blocking
// while this waits. The environment is used as given, without the defaults of ToolEnvironment.
ProcessResult RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  TempDir capture;
  ProcessResult result;
  const pid_t pid = Spawn(args, environment, capture.File("out"), capture.File("err"), nullptr, result.err);
  if (pid < 0) return result;
  result.status = Wait(pid);
  result.out = Slurp(capture.File("out"));
  result.err = Slurp(capture.File("err"));
  return result;
}

ProcessResult RunAndSignalAt(const std::vector<std::string>& args, const std::string& marker, int signal,
                             const std::vector<std::string>& environment) {
  TempDir capture;
  ProcessResult result;
  int out = -1;
  const pid_t pid = Spawn(args, ToolEnvironment(environment), "", capture.File("err"), &out, result.err);
  if (pid < 0) return result;
  bool signalled = false;
  char buffer[4096];
  // Reading goes on to end of file after the signal, which collects what the child still prints
  // and keeps it from blocking on a full pipe. The search covers all output so far, so a marker
  // split over two reads is found. The signal goes out at most once, and not at all if the marker
  // never comes.
  for (ssize_t got; (got = read(out, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.out.append(buffer, static_cast<std::size_t>(got));
    if (!signalled && result.out.find(marker) != std::string::npos) {
      kill(pid, signal);
      signalled = true;
    }
  }
  close(out);
  result.status = Wait(pid);
  result.err = Slurp(capture.File("err"));
  return result;
}

RunningProcess::RunningProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  static std::atomic<unsigned> counter{0};
  // The process id and the counter keep the names of objects alive at the same time apart, within
  // one test process and between several.
  errPath_ = (std::filesystem::temp_directory_path() /
              ("pelorin-running-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".err"))
                 .string();
  pid_ = Spawn(args, ToolEnvironment(environment), "", errPath_, &out_, result_.err);
}

RunningProcess::~RunningProcess() {
  // A killed child still has to be reaped, which Finish does. Finish also reads the error file, so
  // the file is removed only after it.
  if (!finished_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Finish();
  }
  if (out_ >= 0) close(out_);
  std::error_code ignored;
  std::filesystem::remove(errPath_, ignored);
}

// The search starts with the output already held, so a marker that was read earlier succeeds
// without another read, even after the pipe has closed.
bool RunningProcess::WaitFor(const std::string& marker) {
  std::size_t from = 0;
  char buffer[4096];
  while (result_.out.find(marker, from) == std::string::npos) {
    if (out_ < 0) return false;
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    // Steps back by the marker's length to catch one that straddles two reads: with 100 bytes held
    // and a marker of 5, the next search starts at 95.
    from = result_.out.size() > marker.size() ? result_.out.size() - marker.size() : 0;
    result_.out.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

void RunningProcess::Signal(int signal) {
  // Once Finish has reaped the child, the system may give its id to another process, so nothing is
  // sent then.
  if (pid_ > 0 && !finished_) kill(pid_, signal);
}

ProcessResult RunningProcess::Finish() {
  // A child can be reaped only once, so later calls return the stored result. After a failed start
  // that result carries the error text.
  if (finished_ || pid_ < 0) return result_;
  WaitFor(std::string(1, '\0'));  // the output holds no NUL: this reads to its end
  result_.status = Wait(pid_);
  result_.err = Slurp(errPath_);
  finished_ = true;
  return result_;
}

std::vector<std::string> PelorinArgs(const std::vector<std::string>& args) {
  std::vector<std::string> full{PELORIN_CLI_BINARY};
  full.insert(full.end(), args.begin(), args.end());
  return full;
}

// The tool remembers drive offsets in the user's configuration; a test that does not bring a
// folder of its own gets an empty one, never the developer's. Nor does it reach the network:
// without a server of its own, the database is a loopback port where nothing listens, and every
// look-up fails at once as "not verified".
std::vector<std::string> ToolEnvironment(std::vector<std::string> env) {
  static const TempDir noConfiguration;
  // Only the caller's list is searched, not the test's own environment. A variable set just in the
  // test process is therefore overridden by the default added here.
  const auto given = [&env](std::string_view name) {
    return std::any_of(env.begin(), env.end(), [name](const std::string& e) { return e.rfind(name, 0) == 0; });
  };
  if (!given("XDG_CONFIG_HOME=")) env.push_back("XDG_CONFIG_HOME=" + noConfiguration.Path().string());
  if (!given("PELORIN_ACCURATERIP_URL=")) env.push_back("PELORIN_ACCURATERIP_URL=http://127.0.0.1:9");
  if (!given("PELORIN_MUSICBRAINZ_URL=")) env.push_back("PELORIN_MUSICBRAINZ_URL=http://127.0.0.1:9");
  if (!given("PELORIN_CTDB_URL=")) env.push_back("PELORIN_CTDB_URL=http://127.0.0.1:9");
  if (!given("PELORIN_COVERART_URL=")) env.push_back("PELORIN_COVERART_URL=http://127.0.0.1:9");
  return env;
}

ProcessResult RunPelorin(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  return RunProcess(PelorinArgs(args), ToolEnvironment(environment));
}

}  // namespace pelorin::testing
