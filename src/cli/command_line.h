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

// The control's tuning, each left as the control has it unless given, but for the overlap
// check: a rip compares every block's overlap unless told otherwise.
struct RipTuning {
  std::optional<eJitterMode> jitterMode;
  std::optional<std::int16_t> overlap;
  bool burst = false;  // --burst: no overlap, nothing compared
  std::optional<std::int16_t> blocks;
  std::optional<std::int16_t> retries;
  std::optional<std::int16_t> speed;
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
  RipTuning tuning;
  std::optional<std::int32_t> offset;  // --offset: the drive's read offset, used and remembered
  bool singlePass = false;           // rip --single-pass: no test pass, no re-reads
  bool offline = false;              // rip --offline: no AccurateRip or MusicBrainz look-up
  std::optional<std::string> release;  // rip --release: the MusicBrainz release to tag and name by
  std::int32_t maxOffset = ripper::kMaxReadOffsetSamples;  // offset find --max-offset
};

inline constexpr std::int32_t kMaxBlocks = 27;
// One frame of every 27-frame read re-read: about 4% more reading, and a slip of up to 294
// samples late or 588 early found and joined to the sample.
inline constexpr std::int16_t kDefaultOverlap = 1;
inline constexpr std::int32_t kMaxRetries = 99;
inline constexpr std::int32_t kMaxSpeed = 255;

// The arguments after the program's name.
ripper::Parsed<CommandLine> ParseCommandLine(std::span<const std::string_view> args);

// The command's word on the command line ("offset" for offset find).
std::string_view CommandWord(Command command);

}  // namespace pelorin::cli
