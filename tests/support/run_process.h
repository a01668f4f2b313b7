// Runs a program as the tests' subject: an argument vector, an environment without the
// developer's PELORIN_DRIVES, and its output captured whole.
#pragma once

#include <string>
#include <vector>

namespace pelorin::testing {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// `environment` entries ("NAME=value") are added to the test's own environment.
ProcessResult RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// `environment` with what keeps the tool under test to itself: an empty configuration folder
// and AccurateRip, MusicBrainz and Cover Art Archive addresses where nothing answers, unless the test
// gives its own.
std::vector<std::string> ToolEnvironment(std::vector<std::string> environment);

// Runs the tool (`args` from PelorinArgs) in its test environment until a line of its standard
// output contains `marker`, then sends it `signal` and collects the rest.
ProcessResult RunAndSignalAt(const std::vector<std::string>& args, const std::string& marker, int signal,
                             const std::vector<std::string>& environment = {});

// The tool (`args` from PelorinArgs) running in its test environment while the test does other
// things: its standard output is read as the test asks, and it is killed and reaped at the end
// of the object's life if it has not ended by then.
class RunningProcess {
 public:
  explicit RunningProcess(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  // Reads standard output until a line of it contains `marker`; false when the output ends first.
  bool WaitFor(const std::string& marker);
  void Signal(int signal);
  // Reads the rest of the output and waits for the end.
  ProcessResult Finish();

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string errPath_;
  ProcessResult result_;
  bool finished_ = false;
};

// The pelorin binary of this build, given its arguments.
std::vector<std::string> PelorinArgs(const std::vector<std::string>& args);

// The pelorin binary of this build.
ProcessResult RunPelorin(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

}  // namespace pelorin::testing
