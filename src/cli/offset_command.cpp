// pelorin offset find: the database's answer for the disc in the drive, a few of its tracks
// read once, and the offset they agree on remembered for the drive's model.
#include "cli/commands.h"
#include "cli/drive_session.h"
#include "cli/offset_report.h"
#include "cli/output.h"
#include "ripper/drive_offset.h"

namespace pelorin::cli {

ExitStatus RunOffsetFind(const CommandLine& line) {
  auto opened = OpenDiscSession(line);
  if (!opened.disc) return opened.failure;
  DriveSession& session = *opened.session;
  const ripper::DiscLayout& disc = *opened.disc;
  const ripper::OffsetFindOutcome outcome = ripper::FindDriveOffset(session.Control(), disc, line.maxOffset, Warn);
  if (outcome.failure) {
    using Kind = ripper::OffsetNotFound::Kind;
    switch (outcome.failure->kind) {
      case Kind::NoAudio: return Fail(ExitStatus::Usage, "offset find: the disc has no audio tracks");
      case Kind::NotInDatabase:
        return Fail(ExitStatus::NoOffset,
                    "offset find: the disc is not in the AccurateRip database, so nothing names the drive's offset; "
                    "try a disc that others have ripped");
      case Kind::NotAsked:
        return Fail(ExitStatus::NoOffset,
                    "offset find: the AccurateRip database could not be asked: " + outcome.failure->reason);
      case Kind::NoDrive: return Fail(ExitStatus::NoDrive, "the drive could not be opened");
      case Kind::SearchFailed: return Fail(ExitStatus::NoOffset, "offset find: " + outcome.failure->reason);
    }
  }
  const ripper::OffsetFound& found = outcome.found;
  if (found.search.agreed.empty()) {
    return Fail(ExitStatus::NoOffset, "offset find: " + NoAgreementText(found.search, line.maxOffset));
  }
  OffsetFindReport report{.drive = session.letter,
                          .vendor = found.model.vendor,
                          .product = found.model.product,
                          .search = found.search,
                          .remembered = found.remembered};
  WriteOut(line.json ? OffsetFindJson(report) + "\n" : OffsetFindText(report));
  return ExitStatus::Success;
}

}  // namespace pelorin::cli
