// The command line: one command, the drive to use and the options, read before anything else
// happens so that a mistake costs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/config_file.h"
#include "engine/extraction_types.h"
#include "ripper/offset/read_window.h"
#include "ripper/result.h"
#include "ripper/rip_disc.h"
#include "ripper/rip_plan.h"

namespace pelorin::cli {

enum class Command {
  Help, Version, Drives, Toc, Rip, Eject, Close, Lock, Unlock, Play, Pause, Resume, Stop, Status, Speed, VerifyLog, OffsetFind, DriveAnalyze,
  Vdrive, Info, Verify, Config
};

// One option a configuration may give a default for, and where the value in force came from.
struct Setting {
  enum class Source { Default, File, CommandLine };
  std::string key;    // as pelorin.conf names it: "format"
  std::string value;  // as given, or the default in words
  Source source = Source::Default;
  int line = 0;       // in the file
};

struct DriveChoice {
  std::optional<char> letter;        // --drive LETTER
  std::optional<std::string> device; // --drive PATH: a device node, or a link to one
  std::optional<std::string> image;  // --image: a cue sheet or a description file
  bool sample = false;               // --virtual
};

struct CommandLine {
  Command command = Command::Help;
  std::optional<Command> helpTopic;  // help COMMAND, COMMAND --help
  DriveChoice drive;
  bool json = false;                 // drives, toc, status, rip (the summary), offset find, info, verify
  bool events = false;               // rip
  std::optional<std::string> logFile;
  std::int16_t track = 0;            // play TRACK
  std::int16_t speed = 0;            // speed N
  std::string verifyLog;             // verify-log FILE
  std::string verifyTarget;          // verify CUE|FOLDER
  bool repair = false;               // verify --repair: mend from the CUETools database's parity
  ripper::RipRequest rip;
  ripper::RipTuning tuning;
  std::optional<std::int32_t> offset;  // --offset: the drive's read offset, used and remembered
  bool singlePass = false;           // rip --single-pass: no test pass, no re-reads
  bool offline = false;              // rip, info --offline: no AccurateRip or MusicBrainz look-up
  bool scan = false;                 // toc --scan: pregaps, catalogue number and ISRCs from the sub-channel
  std::optional<std::string> release;  // rip --release: the MusicBrainz release to tag and name by
  ripper::TagChoices tagging;        // rip --id3, --embed-cover
  std::int32_t maxOffset = ripper::kMaxReadOffsetSamples;  // offset find --max-offset
  // The configuration and what it gives (config_file.h): rip and config read it.
  bool eject = false;                // rip --eject: the tray opens after a rip that completed
  std::vector<Setting> settings;     // every key of the configuration, with the value in force
  std::optional<std::filesystem::path> configPath;  // where the configuration is looked for
  bool configPresent = false;
};

// The commands whose options the configuration gives defaults for.
bool ReadsConfiguration(Command command);

inline constexpr std::int32_t kMaxRetries = 99;
inline constexpr std::int32_t kMaxSpeed = 255;

// The command line's names for what the ripper quotes back ("not asked (--offline)").
ripper::ChoiceWords RipperWords();

// A reason of the ripper's in the command line's words: the field it starts with named by its
// option ("folder /x: ..." becomes "--out /x: ...").
std::string InOptionWords(ripper::RequestField field, const std::string& reason);

// The arguments after the program's name. With a configuration, its values go first, as if
// given before the arguments, so that what the command line gives wins; a value it cannot use
// is refused as "PATH:LINE: why", a key it does not know is added to `warnings`.
ripper::Result<CommandLine> ParseCommandLine(std::span<const std::string_view> args, const ConfigFile* config = nullptr,
                                             std::vector<std::string>* warnings = nullptr);

}  // namespace pelorin::cli
