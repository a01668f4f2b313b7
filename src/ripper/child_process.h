// Running a helper program (an encoder) and feeding its standard input. The program is found
// and started without a shell: what a user types never becomes a command line to interpret.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::ripper {

// The absolute path of an executable file named `name` in a folder of PATH, the way execvp
// would search but skipping relative PATH entries, so that a program lying in the current or
// the output folder is never picked up. Nothing when there is none.
std::optional<std::string> FindProgram(std::string_view name);

class ChildProcess {
 public:
  // Starts `program` (an absolute path) with `args` as its argument vector (args[0] its name).
  // Its standard input is a pipe from us, its standard output goes nowhere (our own may carry
  // JSON), its standard error is ours. Null, with a reason, when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                             std::string& error);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False once the program no longer reads (it ended or failed).
  bool Write(std::span<const std::uint8_t> bytes);
  // Ends its input and waits for it; true when it exited with status 0.
  bool Finish();

 private:
  ChildProcess(int pid, int input) : pid_(pid), input_(input) {}
  int pid_;
  int input_;
  std::optional<bool> exitedWell_;
};

}  // namespace pelorin::ripper
