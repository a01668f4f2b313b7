// The command line: one command, the drive to use and the options, read before anything else
// happens so that a mistake costs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/extraction_types.h"
#include "ripper/offset/read_window.h"
#include "ripper/parsed.h"
#include "ripper/rip_disc.h"
#include "ripper/rip_plan.h"

namespace pelorin::cli {

enum class Command {
  Help, Version, Drives, Toc, Rip, Eject, Close, Lock, Unlock, Play, Pause, Resume, Stop, Status, Speed, VerifyLog, OffsetFind, Vdrive
};

struct DriveChoice {
  std::optional<char> letter;        // --drive
  std::optional<std::string> image;  // --image: a cue sheet or a description file
  bool sample = false;               // --virtual
};

struct CommandLine {
  Command command = Command::Help;
  std::optional<Command> helpTopic;  // help COMMAND, COMMAND --help
  DriveChoice drive;
  bool json = false;                 // drives, toc, status, rip (the summary)
  bool events = false;               // rip
  std::optional<std::string> logFile;
  std::int16_t track = 0;            // play TRACK
  std::int16_t speed = 0;            // speed N
  std::string verifyLog;             // verify-log FILE
  ripper::RipRequest rip;
  ripper::RipTuning tuning;
  std::optional<std::int32_t> offset;  // --offset: the drive's read offset, used and remembered
  bool singlePass = false;           // rip --single-pass: no test pass, no re-reads
  bool offline = false;              // rip --offline: no AccurateRip or MusicBrainz look-up
  std::optional<std::string> release;  // rip --release: the MusicBrainz release to tag and name by
  std::int32_t maxOffset = ripper::kMaxReadOffsetSamples;  // offset find --max-offset
};

inline constexpr std::int32_t kMaxRetries = 99;
inline constexpr std::int32_t kMaxSpeed = 255;

// The arguments after the program's name.
ripper::Parsed<CommandLine> ParseCommandLine(std::span<const std::string_view> args);

// The command's word on the command line ("offset" for offset find).
std::string_view CommandWord(Command command);

}  // namespace pelorin::cli
