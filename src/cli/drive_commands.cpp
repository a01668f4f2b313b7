// drives, toc, status and the mechanism commands: each a few calls on the control.
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/drive_report.h"
#include "cli/drive_session.h"
#include "cli/enum_names.h"
#include "cli/output.h"
#include "cli/toc_report.h"
#include "drive/cd_drive.h"
#include "platform/drive_table.h"
#include "ripper/disc_facts.h"
#include "ripper/drive_offset.h"

namespace pelorin::cli {
namespace {

// INQUIRY texts are fixed-width fields padded with blanks.
std::string WithoutPadding(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

ExitStatus Refused(DriveSession& session, const std::string& what) {
  CPelorinCtrl& control = session.Control();
  return Fail(ExitStatus::Failed, what + " failed on drive " + std::string(1, session.letter) + " (error " +
                                      std::to_string(control.GetLastError()) + ", " + control.GetErrorData() + ")");
}

}  // namespace

ExitStatus RunCommand(const CommandLine& line) {
  switch (line.command) {
    case Command::Help: WriteOut(line.helpTopic ? CommandHelp(*line.helpTopic) : UsageText()); return ExitStatus::Success;
    case Command::Version: WriteOut(VersionText()); return ExitStatus::Success;
    case Command::Drives: return RunDrives(line);
    case Command::Toc: return RunToc(line);
    case Command::Status: return RunStatus(line);
    case Command::Rip: return RunRip(line);
    case Command::VerifyLog: return RunVerifyLog(line);
    case Command::OffsetFind: return RunOffsetFind(line);
    case Command::Info: return RunInfo(line);
    case Command::Verify: return RunVerify(line);
    case Command::DriveAnalyze: return RunDriveAnalyze(line);
    case Command::Config: return RunConfig(line);
    default: return RunMechanism(line);
  }
}

ExitStatus RunDrives(const CommandLine& line) {
  auto opened = OpenSession(line, false);
  if (!opened.session) return opened.failure;
  CPelorinCtrl& control = opened.session->Control();
  std::vector<DriveInfo> drives;
  const ripper::DriveOffsets offsets =
      ripper::RememberedOffsets(Warn);
  for (std::int16_t i = 0; i < control.GetNumberOfCDDrives(); ++i) {
    // Capabilities are questions to the open drive, so each drive is opened in turn.
    control.OpenDrive(i);
    DriveInfo drive{.letter = control.GetDriveLetter(i).front(),
                    .vendor = WithoutPadding(control.GetDriveVendor(i)),
                    .product = WithoutPadding(control.GetDriveName(i)),
                    .capabilities = {},
                    .maxReadSpeed = control.GetMaxReadSpeed(),
                    .mechanism = control.GetDriveMechanismType(),
                    .offset = {},
                    .device = {}};
    drive.offset = offsets.Find({drive.vendor, drive.product});
    if (const auto mapping = platform::DriveTable::Lookup(drive.letter)) drive.device = mapping->target;
    if (control.HasCapabilityInfo()) {
      for (const auto& [capability, name, words] : CapabilityNames()) {
        if (control.GetDriveCapability(capability)) drive.capabilities.push_back(name);
      }
    }
    drives.push_back(std::move(drive));
  }
  WriteOut(line.json ? DrivesJson(drives) + "\n" : DrivesText(drives));
  return drives.empty() ? Fail(ExitStatus::NoDrive, NoDriveFound()) : ExitStatus::Success;
}

ExitStatus RunToc(const CommandLine& line) {
  auto opened = OpenDiscSession(line);
  if (!opened.disc) return opened.failure;
  DriveSession& session = *opened.session;
  const ripper::DiscLayout& disc = *opened.disc;
  CPelorinCtrl& control = session.Control();
  TocReport report;
  report.drive = session.letter;
  report.disc = disc;
  const ripper::DiscFacts facts = ripper::ReadDiscFacts(control, disc, line.scan);
  report.cddbId = facts.cddbId;
  report.musicBrainzId = facts.musicBrainzId;
  for (const auto& track : disc.tracks) report.lengthMsf.push_back(control.GetMSFString(track.length));
  report.leadOutMsf = control.GetMSFString(disc.leadOut);
  report.scanned = facts.scanned;
  report.pregaps = facts.pregaps;
  for (const auto& [number, start] : report.pregaps.starts) {
    if (const ripper::TrackEntry* track = disc.Find(number)) {
      report.pregapMsf[number] = control.GetMSFString(track->start - start);
    }
  }
  for (const auto& [number, indexes] : report.pregaps.indexes) {
    if (const ripper::TrackEntry* track = disc.Find(number)) {
      for (const auto& [index, start] : indexes) report.indexMsf[number][index] = control.GetMSFString(start - track->start);
    }
  }
  report.cdText = facts.cdText;
  WriteOut(line.json ? TocJson(report) + "\n" : TocText(report));
  return ExitStatus::Success;
}

ExitStatus RunStatus(const CommandLine& line) {
  auto opened = OpenSession(line, true);
  if (!opened.session) return opened.failure;
  DriveSession& session = *opened.session;
  CPelorinCtrl& control = session.Control();
  DriveStatusInfo status{.letter = session.letter,
                         .status = control.GetDriveStatus(),
                         .ready = control.IsDriveReady(),
                         .track = control.GetCurrentTrack(),
                         .position = control.GetCurrentPositionFrames(),
                         .positionMsf = {}};
  status.positionMsf = control.GetMSFString(status.position);
  WriteOut(line.json ? StatusJson(status) + "\n" : StatusText(status));
  return ExitStatus::Success;
}

ExitStatus RunMechanism(const CommandLine& line) {
  auto opened = OpenSession(line, true);
  if (!opened.session) return opened.failure;
  DriveSession& session = *opened.session;
  CPelorinCtrl& control = session.Control();
  switch (line.command) {
    case Command::Eject: return control.Eject() ? ExitStatus::Success : Refused(session, "eject");
    case Command::Close: return control.CloseDriveTray() ? ExitStatus::Success : Refused(session, "close");
    case Command::Lock: return control.LockDrive() ? ExitStatus::Success : Refused(session, "lock");
    case Command::Unlock: return control.UnlockDrive() ? ExitStatus::Success : Refused(session, "unlock");
    case Command::Pause: return control.Pause() ? ExitStatus::Success : Refused(session, "pause");
    case Command::Resume: return control.Resume() ? ExitStatus::Success : Refused(session, "resume");
    case Command::Stop: return control.StopPlay() ? ExitStatus::Success : Refused(session, "stop");
    case Command::Speed:
      return control.SetReadSpeed(line.speed) ? ExitStatus::Success
                                              : Refused(session, "speed " + std::to_string(line.speed));
    case Command::Play: {
      const auto disc = ReadDisc(session);
      if (!disc) return ExitStatus::NoDisc;
      const ripper::TrackEntry* track = disc->Find(line.track);
      if (track == nullptr || !track->audio) {
        return Fail(ExitStatus::Usage, "play: track " + std::to_string(line.track) + " is not an audio track of the disc");
      }
      return control.PlayTrack(line.track) ? ExitStatus::Success
                                           : Refused(session, "play " + std::to_string(line.track));
    }
    default: return Fail(ExitStatus::Usage, "not a drive command");
  }
}

}  // namespace pelorin::cli
