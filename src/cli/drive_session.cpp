#include "cli/drive_session.h"

#include <filesystem>

#include "cli/output.h"
#include "emulator/drive/virtual_drive_table.h"
#include "platform/drive_table.h"

namespace pelorin::cli {
namespace {

constexpr char kRunLetter = 'V';

// The drive of --image or --virtual replaces the whole table: the run is about that disc. It is
// built here rather than on first use so that a broken sheet is reported as such.
bool InstallRunDrive(const DriveChoice& choice, std::string& error) {
  std::string spec = "sample";
  if (choice.image) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*choice.image, ec)) {
      error = "--image " + *choice.image +
              (std::filesystem::exists(*choice.image, ec) ? ": not a regular file" : ": no such file");
      return false;
    }
    spec = *choice.image;
  }
  auto drive = emulator::MakeVirtualDrive(spec, error);
  if (drive == nullptr) {
    if (choice.image) error = "--image " + *choice.image + ": " + error;
    return false;
  }
  platform::DriveTable::Set({});
  platform::DriveTable::AttachVirtualDevice(kRunLetter, std::move(drive));
  return true;
}

std::string DriveList(CPelorinCtrl& control) {
  std::string letters;
  for (std::int16_t i = 0; i < control.GetNumberOfCDDrives(); ++i) {
    letters += (letters.empty() ? "" : ", ") + control.GetDriveLetter(i);
  }
  return letters;
}

}  // namespace

SessionResult OpenSession(const CommandLine& line, bool openDrive) {
  const auto fail = [](ExitStatus status, const std::string& why) { return SessionResult{std::nullopt, Fail(status, why)}; };
  emulator::InstallVirtualDrives();
  const DriveChoice& choice = line.drive;
  if (choice.image || choice.sample) {
    std::string error;
    if (!InstallRunDrive(choice, error)) return fail(ExitStatus::Usage, error);
  } else if (std::string error = platform::DriveTable::LastError(); !error.empty()) {
    return fail(ExitStatus::Usage, error);
  }

  std::string error;
  // A drive named by its node takes its letter before the control looks for drives.
  std::optional<char> letter = choice.letter;
  if (choice.device) {
    letter = platform::DriveTable::LetterForDevice(*choice.device, error);
    if (!letter) return fail(ExitStatus::NoDrive, "--drive " + error);
  }
  DriveSession session;
  session.host = PelorinHost::Create(&error);
  if (session.host == nullptr) return fail(ExitStatus::Failed, error);
  CPelorinCtrl& control = session.Control();

  if (line.logFile) {
    std::string file = *line.logFile;
    if (!control.SetLogging(file, true)) return fail(ExitStatus::Usage, "--log " + file + ": cannot write the file");
  }
  if (!openDrive) return SessionResult{std::move(session)};

  const std::int16_t count = control.GetNumberOfCDDrives();
  if (count == 0) return fail(ExitStatus::NoDrive, NoDriveFound());
  std::int16_t index = 0;
  if (letter) {
    index = -1;
    for (std::int16_t i = 0; i < count; ++i) {
      if (control.GetDriveLetter(i) == std::string(1, *letter)) index = i;
    }
    if (index < 0) {
      const std::string named = choice.device ? *choice.device : std::string(1, *letter);
      return fail(ExitStatus::NoDrive, "no CD drive " + named + " (drives: " + DriveList(control) + ")");
    }
  }
  if (!control.OpenDrive(index)) return fail(ExitStatus::NoDrive, "the drive could not be opened");
  session.letter = control.GetDriveLetter(index).front();
  return SessionResult{std::move(session)};
}

std::string NoDriveFound() {
  const std::string why = platform::DriveTable::LastError();
  return "no CD drive found" + (why.empty() ? "" : " (" + why + ")");
}

std::optional<ripper::DiscLayout> ReadDisc(DriveSession& session) {
  auto disc = ripper::ReadDiscLayout(session.Control());
  if (!disc) Fail(ExitStatus::NoDisc, std::string("no disc in drive ") + session.letter);
  return disc;
}

DiscSessionResult OpenDiscSession(const CommandLine& line) {
  SessionResult opened = OpenSession(line, true);
  if (!opened.session) return {.session = std::nullopt, .disc = std::nullopt, .failure = opened.failure};
  auto disc = ReadDisc(*opened.session);
  if (!disc) return {.session = std::nullopt, .disc = std::nullopt, .failure = ExitStatus::NoDisc};
  return {.session = std::move(opened.session), .disc = std::move(disc), .failure = ExitStatus::Success};
}

}  // namespace pelorin::cli
