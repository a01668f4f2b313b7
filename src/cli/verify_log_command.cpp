// pelorin verify-log FILE: whether a rip log is as the rip wrote it.
#include <fstream>
#include <iterator>

#include "cli/commands.h"
#include "cli/output.h"
#include "ripper/record/log_checksum.h"

namespace pelorin::cli {

ExitStatus RunVerifyLog(const CommandLine& line) {
  std::ifstream in(line.verifyLog, std::ios::binary);
  if (!in) return Fail(ExitStatus::Usage, line.verifyLog + ": cannot be read");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return Fail(ExitStatus::Usage, line.verifyLog + ": cannot be read");
  const auto verified = ripper::VerifyLog(text);
  if (!verified.Ok()) return Fail(ExitStatus::Failed, line.verifyLog + ": " + verified.Error());
  WriteOut(line.verifyLog + ": the log checksum verifies (" + *verified + ")\n");
  return ExitStatus::Success;
}

}  // namespace pelorin::cli
