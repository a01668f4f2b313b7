// pelorin verify CUE|FOLDER: the files of an earlier rip judged by the database as the rip judged
// them, with the exit status a rip of them would have had.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/verify_report.h"
#include "control/pelorin_ids.h"
#include "ripper/rip_verify.h"

namespace pelorin::cli {

ExitStatus RunVerify(const CommandLine& line) {
  const ripper::VerifyRequest request{
      .target = line.verifyTarget,
      .version = std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor),
      .repair = line.repair};
  const auto verified = ripper::VerifyRip(request);
  if (!verified.Ok()) return Fail(ExitStatus::Usage, "verify: " + verified.Error());
  WriteOut(line.json ? VerifyJson(*verified) + "\n" : VerifyText(*verified));
  switch (verified->verdict.kind) {
    case ripper::RipVerdict::Kind::Proven: return ExitStatus::Success;
    case ripper::RipVerdict::Kind::Unproven:
    case ripper::RipVerdict::Kind::Incomplete:
    case ripper::RipVerdict::Kind::RecordsUnwritten: return Fail(ExitStatus::Incomplete, verified->verdict.why);
  }
  return ExitStatus::Failed;
}

}  // namespace pelorin::cli
