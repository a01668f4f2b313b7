// The tool's commands, each a host of the control from start to end.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"

namespace pelorin::cli {

ExitStatus RunCommand(const CommandLine& line);

ExitStatus RunDrives(const CommandLine& line);
ExitStatus RunToc(const CommandLine& line);
ExitStatus RunStatus(const CommandLine& line);
// eject, close, lock, unlock, play, pause, resume, stop, speed.
ExitStatus RunMechanism(const CommandLine& line);
ExitStatus RunRip(const CommandLine& line);
// offset find: the drive's read offset from the database's answer for the disc, remembered.
ExitStatus RunOffsetFind(const CommandLine& line);
// info: the disc's identifiers, CD-Text and what the databases know of it; reads no audio.
ExitStatus RunInfo(const CommandLine& line);
// verify CUE|FOLDER: an earlier rip's files judged by the database; needs no drive.
ExitStatus RunVerify(const CommandLine& line);
// drive analyze: what the drive does with its cache, its edges and its C2 pointers, remembered for its model.
ExitStatus RunDriveAnalyze(const CommandLine& line);
// config: the defaults in force and where each came from; needs no drive.
ExitStatus RunConfig(const CommandLine& line);
// The command line with the configuration's defaults under it, for the commands that read one;
// its unknown keys named on standard error.
ripper::Result<CommandLine> ParseWithConfiguration(std::span<const std::string_view> args);
// verify-log FILE: needs no drive.
ExitStatus RunVerifyLog(const CommandLine& line);
// vdrive [OPTIONS] PROGRAM ARGS...: the arguments after "vdrive"; returns only when the program
// could not be started.
ExitStatus RunVdrive(const std::vector<std::string>& args);

}  // namespace pelorin::cli
