// The control, created the way a host creates it, with the drive the command line chose open.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "control/pelorin_host.h"
#include "ripper/disc/disc_layout.h"

namespace pelorin::cli {

struct DriveSession {
  std::unique_ptr<PelorinHost> host;
  char letter = 0;  // of the open drive; 0 when the command needs none

  CPelorinCtrl& Control() { return ControlOf(*host); }
};

// Builds the drive table for --image or --virtual, creates the control (which finds its drives
// then), turns on --log and opens the chosen drive. On failure the reason has been written and
// the status is returned instead.
struct SessionResult {
  std::optional<DriveSession> session;
  ExitStatus failure = ExitStatus::Success;
};
SessionResult OpenSession(const CommandLine& line, bool openDrive);

// "no CD drive found", with the drive table's reason when it has one (a broken PELORIN_DRIVES
// target names itself there).
std::string NoDriveFound();

// The open drive's table of contents; nothing (and the reason written) when it holds no disc.
std::optional<ripper::DiscLayout> ReadDisc(DriveSession& session);

// The chosen drive open and its disc read, as every command on a disc begins. On failure the
// reason has been written, and the status is returned instead.
struct DiscSessionResult {
  std::optional<DriveSession> session;
  std::optional<ripper::DiscLayout> disc;
  ExitStatus failure = ExitStatus::Success;
};
DiscSessionResult OpenDiscSession(const CommandLine& line);

}  // namespace pelorin::cli
