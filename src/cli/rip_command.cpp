// pelorin rip: the command line's request handed to the ripper's front door, with its progress
// and its summary shown and its outcome as the exit status.
#include "cli/commands.h"
#include "cli/drive_session.h"
#include "cli/output.h"
#include "cli/rip_display.h"
#include "cli/rip_report.h"
#include "ripper/rip_disc.h"

namespace pelorin::cli {

ExitStatus RunRip(const CommandLine& line) {
  auto opened = OpenDiscSession(line);
  if (!opened.disc) return opened.failure;
  DriveSession& session = *opened.session;
  const ripper::DiscLayout& disc = *opened.disc;

  const bool jsonOut = line.events || line.json;
  RipDisplay display(line.events, jsonOut);
  const ripper::RipDiscRequest request{.files = line.rip,
                                       .offset = line.offset,
                                       .release = line.release,
                                       .offline = line.offline,
                                       .singlePass = line.singlePass,
                                       .tagging = line.tagging,
                                       .tuning = line.tuning,
                                       .words = RipperWords()};
  const ripper::RipDiscOutcome outcome = ripper::RipDisc(session.Control(), *session.host, disc, request, display);
  if (outcome.failure) {
    using Kind = ripper::RipDiscFailure::Kind;
    const Kind kind = outcome.failure->kind;
    return Fail(kind == Kind::FolderInUse ? ExitStatus::FolderInUse
                : kind == Kind::Request   ? ExitStatus::Usage
                                          : ExitStatus::Failed,
                InOptionWords(outcome.failure->field, outcome.failure->message));
  }

  const ripper::RipSummary& summary = outcome.done.summary;
  WriteOut(jsonOut ? SummaryJson(summary, &disc) + "\n" : SummaryText(summary));
  const ripper::RipVerdict& verdict = outcome.done.verdict;
  // Every file is under its name: the disc is done with, and the tray says so. A rip that left
  // something to read again keeps its disc in.
  const bool completed =
      verdict.kind == ripper::RipVerdict::Kind::Proven || verdict.kind == ripper::RipVerdict::Kind::Unproven;
  if (line.eject && completed && !session.Control().Eject()) {
    Notice("--eject: the tray did not open (error " + std::to_string(session.Control().GetLastError()) + ", " +
           session.Control().GetErrorData() + ")");
  }
  switch (verdict.kind) {
    case ripper::RipVerdict::Kind::Proven: return ExitStatus::Success;
    case ripper::RipVerdict::Kind::RecordsUnwritten: return Fail(ExitStatus::Failed, verdict.why);
    case ripper::RipVerdict::Kind::Unproven:
    case ripper::RipVerdict::Kind::Incomplete: return Fail(ExitStatus::Incomplete, verdict.why);
  }
  return ExitStatus::Failed;
}

}  // namespace pelorin::cli
