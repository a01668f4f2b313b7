/*
 * Builds the help texts from two constant tables, one of commands and one of options sorted into
 * groups. UsageText lays out both tables whole, while CommandHelp takes the row of one command and
 * the option groups that apply to it, returning early for commands that need no drive. Both send
 * their rows through Entry, which keeps the two columns aligned. Nothing is printed here and no
 * state is kept; the texts go back to the caller. The parser has tables of its own, so a new
 * command or option needs a row there as well as here.
 */
#include "cli/command_help.h"

#include <array>
#include <string_view>

#include "control/pelorin_ids.h"
#include "vdrive/launch.h"

namespace pelorin::cli {
namespace {

// One row of the command list. A pair or family of words shares a row, which is stored under its
// first command and names the others in the synopsis, as in "eject | close".
struct CommandText {
  Command command;
  std::string_view synopsis;  // after "pelorin "
  std::string_view summary;
};

// The order of the rows is the order of the list in the usage. The size must equal the number of
// rows: one row too many does not compile, but one too few leaves a row of empty strings at the
// end. A line break in a summary is placed by hand, since nothing here wraps text.
constexpr std::array<CommandText, 18> kCommandTexts{{
    {Command::Drives, "drives", "list the drives: letter, vendor, product, capabilities, max read speed"},
    {Command::Toc, "toc",
     "the disc's tracks, lead-out, identifiers and CD-Text; with --scan also its\n"
     "pregaps, hidden track, ISRCs and catalogue number"},
    {Command::Info, "info",
     "the disc's identifiers and CD-Text, the MusicBrainz releases that hold it\n"
     "and what the AccurateRip database holds for each track; reads no audio"},
    {Command::Rip, "rip", "extract audio tracks (or a frame range) to files"},
    {Command::Eject, "eject | close", "open or close the tray"},
    {Command::Lock, "lock | unlock", "prevent or allow removing the disc"},
    {Command::Play, "play TRACK", "play a track through the drive's own outputs"},
    {Command::Pause, "pause | resume | stop", "the play in progress"},
    {Command::Status, "status", "what the drive is doing"},
    {Command::Speed, "speed N", "set the read speed to N times 1x"},
    {Command::OffsetFind, "offset find",
     "find the drive's read offset from a disc the AccurateRip database knows,\n"
     "and remember it for the drive's model"},
    {Command::DriveAnalyze, "drive analyze",
     "whether the drive keeps audio it has read and how much, reads past the disc's\n"
     "edges, and flags damage with its C2 pointers; remembered for the drive's model\n"
     "and used by later rips"},
    {Command::Vdrive, "vdrive [OPTIONS] [--] PROGRAM [ARGS...]",
     "run another program with a virtual drive in place of a device node"},
    {Command::Verify, "verify CUE|FOLDER",
     "the files of an earlier rip (WAV or FLAC) checked against the AccurateRip\n"
     "database, track by track as a rip is, and the CUETools database; --repair\n"
     "mends what the latter finds damaged"},
    {Command::VerifyLog, "verify-log FILE", "whether a rip log's checksum line proves the log unchanged"},
    {Command::Config, "config",
     "the defaults in force for rip and where each came from: the default,\n"
     "pelorin.conf (in $XDG_CONFIG_HOME/pelorin, or ~/.config/pelorin) or the\n"
     "command line; it takes the options of rip"},
    {Command::Version, "version", "the tool's version (also --version, -V)"},
    {Command::Help, "help [COMMAND]", "this text, or one command's options (also COMMAND --help)"},
}};

// The heading an option is listed under. It decides only what the help shows; which command
// accepts an option is settled by the parser's own scopes.
enum class Group { Drive, General, Rip, OffsetFind };

struct OptionText {
  Group group;
  std::string_view usage;
  std::string_view text;
};

// Rows of a group appear in the order they have here, whatever stands between them, so
// --max-offset may sit among the general options. One option can have several rows, as --drive
// does for its two kinds of value. A size larger than the number of rows would add an empty row,
// and that falls into Group::Drive, the enumerator with value 0.
constexpr std::array<OptionText, 32> kOptionTexts{{
    {Group::Drive, "-d, --drive LETTER", "a drive by its letter (PELORIN_DRIVES maps letters to devices)"},
    {Group::Drive, "-d, --drive PATH", "a drive by its device node, or a link to one (/dev/sr0, /dev/cdrom)"},
    {Group::Drive, "--image PATH", "a virtual drive for this run: a .cue sheet or a .json description file"},
    {Group::Drive, "--virtual", "a virtual drive holding the built-in sample disc"},
    {Group::General, "--json", "machine-readable output (drives, toc, status, offset find, info, verify;\nrip: the summary)"},
    {Group::General, "--log FILE", "the control's diagnostic log"},
    {Group::General, "-h, --help", "the help of the command given, or of all"},
    {Group::General, "--scan",
     "toc: also read the pregaps, hidden track, catalogue number and ISRCs from\n"
     "the sub-channel (a few reads a track)"},
    {Group::Rip, "-t, --tracks LIST", "tracks like 1,3-5 or 2- (from 2 to the last; default: every audio track)"},
    {Group::Rip, "--range START:END", "frames START up to, not including, END"},
    {Group::Rip, "-o, --out DIR", "the folder for the files, rip.cue and rip.log (default: the current folder)"},
    {Group::Rip, "-n, --name PATTERN",
     "file names from {track} {title} {artist} {album} {albumartist} {year}\n"
     "{disc}, or %02d for the track number, '/' making folders inside --out\n"
     "(default: track%02d)"},
    {Group::Rip, "-f, --format FORMATS",
     "wav, flac or mp3 (default: wav), tagged from MusicBrainz or CD-Text; a list\n"
     "such as flac,mp3 writes each into its folder inside --out from one read"},
    {Group::Rip, "--jitter-mode MODE", "none, onerror or always (default: always)"},
    {Group::Rip, "--overlap N",
     "frames each read repeats from the read before (0 to 26, below --blocks;\n"
     "default: 1, which finds slips of up to 294 samples late and 588 early)"},
    {Group::Rip, "--burst",
     "read without an overlap and compare nothing, in a single pass: faster,\n"
     "but a drive that slips gives a wrong file that looks complete"},
    {Group::Rip, "--single-pass",
     "read each track once and only report what the database says of it; by\n"
     "default a track the database cannot confirm is read a second time (the\n"
     "test pass, the drive's cache kept out) and the frames the two passes\n"
     "disagree on are read again until agreeing reads settle them"},
    {Group::Rip, "--offline", "look nothing up: every track is \"not verified: offline\", and MusicBrainz\nis not asked"},
    {Group::Rip, "--release ID",
     "the MusicBrainz release to name and tag the files by, when several hold\nthe disc (default: the first)"},
    {Group::Rip, "--id3 VERSION", "the MP3 files' tags as ID3v2.4 or 2.3, for players that read no later\nversion (default: 2.4)"},
    {Group::Rip, "--embed-cover",
     "the release's front cover (from the Cover Art Archive) in every FLAC and\nMP3 file too, not only beside them as cover.jpg"},
    {Group::Rip, "--blocks N", "frames per read (1 to 27)"},
    {Group::Rip, "--retries N", "read attempts per block (1 to 99)"},
    {Group::Rip, "--speed N", "read speed as a multiple of 1x (1 to 255)"},
    {Group::Rip, "--events", "each event of the control as a JSON object, one a line"},
    {Group::Rip, "--no-picture", "no rip.html beside the log (the page that draws the rip)"},
    {Group::Rip, "--offset SAMPLES",
     "the drive's read offset (-5880 to 5880), remembered for its model; without\n"
     "it, the one remembered for the model, else 0 (drives.conf in\n"
     "$XDG_CONFIG_HOME/pelorin, or ~/.config/pelorin)"},
    {Group::Rip, "--records-name PATTERN",
     "the cue sheet's, log's and playlist's name, from {album}, {albumartist},\n"
     "{year}, {disc} and '/' for folders (default: rip)"},
    {Group::Rip, "--eject", "open the tray after a rip that completed"},
    {Group::Rip, "--no-eject", "leave the tray closed, whatever pelorin.conf says"},
    {Group::OffsetFind, "--max-offset SAMPLES", "the widest offset searched either way (1 to 5880; default: 5880)"},
    {Group::General, "-V, --version", "the tool's version"},
}};

// The number of characters before the second column, the indent of two included.
constexpr std::size_t kColumn = 23;

// `text` may run over several lines; each later one starts at the column too.
std::string Entry(std::string_view head, std::string_view text) {
  std::string out = "  " + std::string(head);
  // At least two spaces must part the columns, else the text starts on the next line. "drives"
  // makes 8 characters with its indent and gets 15 spaces; "--jitter-mode MODE" makes 20 and gets
  // 3; "-f, --format FORMATS" makes 22, and 22 + 1 is not below 23, so its text goes below it.
  out += out.size() + 1 < kColumn ? std::string(kColumn - out.size(), ' ') : std::string("\n") + std::string(kColumn, ' ');
  for (const char c : text) {
    out += c;
    if (c == '\n') out += std::string(kColumn, ' ');
  }
  return out + "\n";
}

// The rows of one group as finished lines, without a heading; the caller puts the heading in
// front.
std::string Options(Group group) {
  std::string out;
  for (const OptionText& option : kOptionTexts) {
    if (option.group == group) out += Entry(option.usage, option.text);
  }
  return out;
}

// The row that describes a command. It returns a reference into the constant table, so the result
// stays valid for the whole run.
const CommandText& TextOf(Command command) {
  // A pair's second word is described with its first.
  const Command shown = command == Command::Close    ? Command::Eject
                        : command == Command::Unlock ? Command::Lock
                        : command == Command::Resume || command == Command::Stop ? Command::Pause
                                                                                  : command;
  for (const CommandText& text : kCommandTexts) {
    if (text.command == shown) return text;
  }
  // Reached only by a command without a row; it gets the first row, so that the reference always
  // has something to refer to.
  return kCommandTexts.front();
}

// The commands whose help lists --json. The parser's InScope holds the same list for Scope::Json,
// and the two have to change together: otherwise the help offers an option that is refused, or
// hides one that is accepted.
bool TakesJson(Command command) {
  return command == Command::Drives || command == Command::Toc || command == Command::Status ||
         command == Command::Rip || command == Command::OffsetFind || command == Command::Info ||
         command == Command::Verify || command == Command::DriveAnalyze || command == Command::Config;
}

}  // namespace

std::string UsageText() {
  std::string out = "usage: pelorin COMMAND [OPTIONS]\n\nCommands:\n";
  for (const CommandText& text : kCommandTexts) {
    // A row with an empty synopsis would stay out of this list and still serve CommandHelp.
    if (!text.synopsis.empty()) out += Entry(text.synopsis, text.summary);
  }
  out += "\nChoosing the drive (default: the first drive):\n" + Options(Group::Drive);
  out += "\nOptions:\n" + Options(Group::General);
  out += "\nOptions of rip:\n" + Options(Group::Rip);
  out += "\nOptions of offset find:\n" + Options(Group::OffsetFind);
  return out;
}

// Help for one command. The parser turns "help rip" and "rip --help" into the same topic, so both
// arrive here alike. The second word of a pair, such as close, gets the text of the first through
// TextOf.
std::string CommandHelp(Command command) {
  // Its options are its own, read before the program it starts.
  if (command == Command::Vdrive) return vdrive::kLaunchUsage;
  const CommandText& text = TextOf(command);
  // The summary stands as a paragraph of its own, its lines as the table breaks them.
  std::string out = "usage: pelorin " + std::string(text.synopsis) + " [OPTIONS]\n\n" + std::string(text.summary) + "\n";
  // The commands answered from here to the config branch return before the section on choosing a
  // drive is added, because they read files or settings and no disc.
  if (command == Command::VerifyLog) return out + "\nIt needs no drive.\n";
  // The --repair option is described only here. It has no row in the option table, so the full
  // usage mentions it just in the summary of verify.
  if (command == Command::Verify) {
    return out + "\nIt needs no drive. Options:\n" + Entry("--json", "one JSON object on standard output instead of text") +
           Entry("--repair",
                 "mend damage the CUETools database finds, from its parity: each mended\n"
                 "file takes the old one's place only once the database's checksum (and\n"
                 "AccurateRip's, where it knows the pressing) confirms it");
  }
  // The whole rip group is listed because config accepts the options of rip, to show what they
  // would change. Its --json gets words of its own, as the general row speaks of other commands.
  if (command == Command::Config) {
    return out + "\nIt needs no drive. pelorin.conf holds KEY = VALUE lines (# starts a comment); the keys\n"
                 "are format, name, records-name, out, eject (yes or no), jitter-mode, overlap,\n"
                 "blocks, retries and speed, each the default of its option of rip.\n\nOptions:\n" +
           Entry("--json", "the settings as one JSON object") + Options(Group::Rip);
  }
  out += "\nChoosing the drive (default: the first drive):\n" + Options(Group::Drive);
  out += "\nOptions:\n";
  // The general rows are walked here instead of through Options, since --json has to be left out
  // for a command that would refuse it.
  for (const OptionText& option : kOptionTexts) {
    if (option.group != Group::General) continue;
    if (option.usage == "--json" && !TakesJson(command)) continue;
    out += Entry(option.usage, option.text);
  }
  if (command == Command::Rip) out += Options(Group::Rip);
  // --offline belongs to the rip group, where its text speaks of verifying tracks; info shares the
  // option but not that group, so it is given a line of its own here.
  if (command == Command::Info) out += Entry("--offline", "ask neither database: the identifiers and CD-Text alone");
  if (command == Command::OffsetFind) out += Options(Group::OffsetFind);
  return out;
}

// Made from the control's version constants, so the tool and the control report the same number: 1
// and 4 give "pelorin 1.4" and a line end.
std::string VersionText() {
  return "pelorin " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "\n";
}

}  // namespace pelorin::cli
