// pelorin info: the disc in the drive, what it is known by and what the databases know of it,
// without a read of its audio.
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/drive_session.h"
#include "cli/info_report.h"
#include "cli/output.h"
#include "ripper/disc_lookup.h"

namespace pelorin::cli {

ExitStatus RunInfo(const CommandLine& line) {
  auto opened = OpenDiscSession(line);
  if (!opened.disc) return opened.failure;
  DriveSession& session = *opened.session;
  const ripper::DiscLayout& disc = *opened.disc;
  const InfoReport report{.drive = session.letter,
                          .disc = disc,
                          .lookup = ripper::LookUpDisc(session.Control(), disc, line.offline, RipperWords().offline)};
  WriteOut(line.json ? InfoJson(report) + "\n" : InfoText(report));
  return ExitStatus::Success;
}

}  // namespace pelorin::cli
