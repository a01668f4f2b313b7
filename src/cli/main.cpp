// pelorin: a command-line ripper, and a host of the control like any other.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"

int main(int argc, char** argv) {
  using namespace pelorin::cli;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // vdrive hands everything after its options to another program, so it reads its own line.
  if (!args.empty() && args.front() == "vdrive") return ToInt(RunVdrive({argv + 2, argv + argc}));
  const auto line = ParseWithConfiguration(args);
  if (!line.Ok()) return ToInt(Fail(ExitStatus::Usage, line.Error() + " (see 'pelorin help')"));
  return ToInt(RunCommand(*line));
}
