// pelorin offset find: the database's answer for the disc in the drive, a few of its tracks
// read once, and the offset they agree on remembered for the drive's model.
#include "cli/commands.h"
#include "cli/drive_session.h"
#include "cli/offset_report.h"
#include "cli/output.h"
#include "control/pelorin_ctrl.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/offset/offset_choice.h"

namespace pelorin::cli {
namespace {

void Warn(const std::string& message) { Fail(ExitStatus::Success, message); }

}  // namespace

ExitStatus RunOffsetFind(const CommandLine& line) {
  auto opened = OpenSession(line, true);
  if (!opened.session) return opened.failure;
  DriveSession& session = *opened.session;
  CPelorinCtrl& control = session.Control();
  const auto disc = ReadDisc(session);
  if (!disc) return ExitStatus::NoDisc;
  const auto id = ripper::AccurateRipDiscIdOf(*disc);
  if (!id) return Fail(ExitStatus::Usage, "offset find: the disc has no audio tracks");

  const ripper::AccurateRipLookup lookup = ripper::LookUpAccurateRip(*id, ripper::HttpOptions{});
  switch (lookup.state) {
    case ripper::AccurateRipLookup::State::Found: break;
    case ripper::AccurateRipLookup::State::NotInDatabase:
      return Fail(ExitStatus::NoOffset,
                  "offset find: the disc is not in the AccurateRip database, so nothing names the drive's offset; "
                  "try a disc that others have ripped");
    case ripper::AccurateRipLookup::State::NotVerified:
      return Fail(ExitStatus::NoOffset, "offset find: the AccurateRip database could not be asked: " + lookup.reason);
  }
  if (control.OpenedDrive() == nullptr) return Fail(ExitStatus::NoDrive, "the drive could not be opened");
  const auto search = ripper::SearchDriveOffset(*control.OpenedDrive(), *disc, lookup.response, line.maxOffset);
  if (!search.Ok()) return Fail(ExitStatus::NoOffset, "offset find: " + search.Error());
  if (search->agreed.empty()) return Fail(ExitStatus::NoOffset, "offset find: " + NoAgreementText(*search, line.maxOffset));

  const ripper::DriveModel model = ripper::OpenDriveModel(control);
  OffsetFindReport report{.drive = session.letter,
                          .vendor = model.vendor,
                          .product = model.product,
                          .search = *search,
                          .remembered = ripper::RememberOffset(model, search->agreed.front().offset, Warn)};
  WriteOut(line.json ? OffsetFindJson(report) + "\n" : OffsetFindText(report));
  return ExitStatus::Success;
}

}  // namespace pelorin::cli
