/*
 * Turns the words of the command line, with the entries of pelorin.conf for the commands that read
 * it, into one checked CommandLine or a message saying what is wrong. ParseCommandLine first only
 * collects the command, its operands and its options, because an option may come before the
 * command that decides whether it applies. Then the configuration's options are put in front of
 * the typed ones, and each in turn is checked for scope and handed to Apply, so a later one
 * overrides an earlier one. Operands and combinations are checked last, when all values are known.
 * Tables hold the commands, options and configuration keys.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>
#include <utility>

#include "cli/option_values.h"

namespace pelorin::cli {

using ripper::NamePattern;
using ripper::Result;

namespace {

// The first word of a line and its command. "offset" and "drive" are only the first half of
// theirs: ParseCommandLine checks the second word, "find" or "analyze", as an operand once all
// words are read.
constexpr std::array<std::pair<std::string_view, Command>, 22> kCommands{{
    {"help", Command::Help},     {"version", Command::Version}, {"drives", Command::Drives}, {"toc", Command::Toc},       {"rip", Command::Rip},
    {"eject", Command::Eject},   {"close", Command::Close},   {"lock", Command::Lock},     {"unlock", Command::Unlock},
    {"play", Command::Play},     {"pause", Command::Pause},   {"resume", Command::Resume}, {"stop", Command::Stop},
    {"status", Command::Status}, {"speed", Command::Speed},   {"verify-log", Command::VerifyLog},
    {"offset", Command::OffsetFind}, {"drive", Command::DriveAnalyze}, {"vdrive", Command::Vdrive},
    {"config", Command::Config},
    // The look-ups without a rip.
    {"info", Command::Info},     {"verify", Command::Verify},
}};

// Options that take a value, and the commands they belong to (empty: every command).
enum class Scope { Any, Rip, Json, OffsetFind, Toc, LookUp, Verify };

// How the parser reads an option: whether it consumes a value, and which commands accept it. What
// the option does is in Apply, under the same name.
struct OptionSpec {
  std::string_view name;
  bool takesValue;
  Scope scope;
};

// Each option name needs a row here to be recognised at all. An option that takes a value also
// needs a branch in Apply, or it is refused as unhandled. "--", help and version have rows so that
// FindOption knows them, but the parsing loop deals with them itself and they never reach Apply.
constexpr std::array<OptionSpec, 35> kOptions{{
    {"--drive", true, Scope::Any},       {"--image", true, Scope::Any},     {"--virtual", false, Scope::Any},
    {"--log", true, Scope::Any},         {"--json", false, Scope::Json},    {"--events", false, Scope::Rip},
    {"--tracks", true, Scope::Rip},      {"--range", true, Scope::Rip},     {"--out", true, Scope::Rip},
    {"--name", true, Scope::Rip},        {"--format", true, Scope::Rip},    {"--jitter-mode", true, Scope::Rip},
    {"--overlap", true, Scope::Rip},     {"--blocks", true, Scope::Rip},    {"--retries", true, Scope::Rip},
    {"--speed", true, Scope::Rip},       {"--burst", false, Scope::Rip},    {"--help", false, Scope::Any},
    {"--offset", true, Scope::Rip},      {"--max-offset", true, Scope::OffsetFind},
    {"--single-pass", false, Scope::Rip}, {"--offline", false, Scope::LookUp},
    {"-h", false, Scope::Any},           {"--", false, Scope::Any},
    {"--version", false, Scope::Any},    {"-V", false, Scope::Any},
    {"--release", true, Scope::Rip},     {"--scan", false, Scope::Toc},      {"--repair", false, Scope::Verify},
    {"--no-picture", false, Scope::Rip},
    {"--id3", true, Scope::Rip},         {"--embed-cover", false, Scope::Rip},
    // The records' names, and the tray once the rip is over.
    {"--records-name", true, Scope::Rip}, {"--eject", false, Scope::Rip}, {"--no-eject", false, Scope::Rip},
}};

// What pelorin.conf may give a default for: the option its value is given to, or for a yes/no
// key the options that `yes` and `no` stand for (none: that answer gives no option), and the
// default in words. A new default is one row here.
struct ConfigKey {
  std::string_view key;
  std::string_view option;  // given the value; for a yes/no key, what `yes` gives
  // Such a key accepts only the words yes and no, and its value picks an option instead of being
  // passed to one.
  bool yesNo;
  std::string_view whenNo;  // a yes/no key's option for `no`
  // Only shown, in the list of settings. Changing the words here does not change what a rip does.
  std::string_view byDefault;
};

// The order of the rows is the order of the settings the config command gets. Any option named
// here must have a row in kOptions, because the pointer FindOption returns for it is used without
// a test, and that row must have the scope Rip to be accepted for both commands that read the
// file.
constexpr std::array<ConfigKey, 13> kConfigKeys{{
    {"format", "--format", false, "", "wav"},
    {"name", "--name", false, "", "track%02d"},
    {"records-name", "--records-name", false, "", "rip"},
    {"out", "--out", false, "", "the current folder"},
    {"eject", "--eject", true, "--no-eject", "no"},
    {"jitter-mode", "--jitter-mode", false, "", "always"},
    {"overlap", "--overlap", false, "", "1"},
    {"blocks", "--blocks", false, "", "the control's own"},
    {"retries", "--retries", false, "", "the control's own"},
    {"speed", "--speed", false, "", "the drive's own"},
    {"picture", "", true, "--no-picture", "yes"},
    {"id3", "--id3", false, "", "2.4"},
    {"embed-cover", "--embed-cover", true, "", "no"},
}};

// The short forms of the options people type most, each the same as its long one.
constexpr std::array<std::pair<char, std::string_view>, 5> kShortOptions{{
    {'d', "--drive"}, {'t', "--tracks"}, {'o', "--out"}, {'f', "--format"}, {'n', "--name"},
}};

// "-t 2-" or "-t2-" as "--tracks" with its value; anything else as it is.
std::pair<std::string_view, std::optional<std::string_view>> LongForm(std::string_view arg) {
  // A lone "-", a long option and a word without a dash are handed back as they are.
  if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return {arg, std::nullopt};
  for (const auto& [letter, name] : kShortOptions) {
    if (arg[1] != letter) continue;
    if (arg.size() == 2) return {name, std::nullopt};
    // What follows the letter is the value: "-t2-" gives "--tracks" with "2-". It is a view into
    // the argument, not a copy.
    return {name, arg.substr(2)};
  }
  return {arg, std::nullopt};
}

const OptionSpec* FindOption(std::string_view name) {
  for (const auto& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Whether a command accepts the options of a scope. Config counts as rip here, so that it can show
// the effect of the same options.
bool InScope(Scope scope, Command command) {
  switch (scope) {
    case Scope::Any: return true;
    case Scope::Rip: return command == Command::Rip || command == Command::Config;
    case Scope::Json:
      // TakesJson in the help holds the same list of commands; keep the two equal.
      return command == Command::Drives || command == Command::Toc || command == Command::Status ||
             command == Command::Rip || command == Command::OffsetFind || command == Command::Info ||
             command == Command::Verify || command == Command::DriveAnalyze || command == Command::Config;
    case Scope::LookUp: return command == Command::Rip || command == Command::Info;
    case Scope::OffsetFind: return command == Command::OffsetFind;
    case Scope::Toc: return command == Command::Toc;
    case Scope::Verify: return command == Command::Verify;
  }
  return false;
}

// An option as it was given, before it is applied. It owns nothing: the value is a view of an
// argument or of a string kept in ParseCommandLine, and the entry points into the caller's
// ConfigFile, so these must outlive it. A null entry means that the option was typed.
struct GivenOption {
  const OptionSpec* spec;
  std::string_view value;
  const ConfigEntry* entry = nullptr;  // given by the configuration
};

// A bounded number for the 16-bit fields. The cast does not check anything, so min and max must
// themselves fit in 16 bits.
Result<std::int16_t> Small(std::string_view option, std::string_view text, std::int32_t min, std::int32_t max) {
  auto value = ParseBoundedInteger(option, text, min, max);
  if (!value.Ok()) return Result<std::int16_t>::Fail(value.Error());
  return static_cast<std::int16_t>(*value);
}

// Applies one option; an empty result means it was taken.
// The option that gives each field of the ripper's request.
std::string_view OptionOf(ripper::RequestField field) {
  switch (field) {
    case ripper::RequestField::None: return "";
    case ripper::RequestField::Tracks: return "--tracks";
    case ripper::RequestField::Range: return "--range";
    case ripper::RequestField::Folder: return "--out";
    case ripper::RequestField::NamePattern: return "--name";
    case ripper::RequestField::RecordsPattern: return "--records-name";
    case ripper::RequestField::Release: return "--release";
    case ripper::RequestField::Blocks: return "--blocks";
    case ripper::RequestField::Speed: return "--speed";
  }
  return "";
}

// Writes one option into the line and returns an empty string, or the reason for refusing it. It
// looks at this option alone; conflicts between options are left to CheckCombinations, as the
// others may not have been applied yet.
std::string Apply(CommandLine& line, const GivenOption& given) {
  const std::string_view name = given.spec->name;
  const std::string_view value = given.value;
  if (name == "--virtual") line.drive.sample = true;
  if (name == "--json") line.json = true;
  if (name == "--events") line.events = true;
  if (name == "--burst") line.tuning.burst = true;
  if (name == "--single-pass") line.singlePass = true;
  if (name == "--offline") line.offline = true;
  if (name == "--no-picture") line.rip.picture = false;
  if (name == "--scan") line.scan = true;
  if (name == "--repair") line.repair = true;
  if (name == "--embed-cover") line.tagging.embedCover = true;
  // Both write the same field, so the one applied last decides: a typed --no-eject beats "eject =
  // yes" in the file.
  if (name == "--eject" || name == "--no-eject") line.eject = name == "--eject";
  // The options without a value are finished here. All that follows parses a value.
  if (!given.spec->takesValue) return {};
  // Stores a parsed value, or returns its error with the option's name in place of the ripper's
  // word for the field. The field is left untouched on failure.
  const auto take = [](auto parsed, auto& field) -> std::string {
    if (!parsed.Ok()) return InOptionWords(parsed.FailedField(), parsed.Error());
    field = *parsed;
    return {};
  };
  // A slash tells a path from a letter: "/dev/sr0" is a device, while "D" goes on to the letter
  // parser.
  if (name == "--drive" && value.find('/') != std::string_view::npos) {
    line.drive.device = std::string(value);
    return {};
  }
  if (name == "--drive") return take(ParseDriveLetter(value), line.drive.letter);
  if (name == "--image") {
    if (value.empty()) return "--image needs a file";
    line.drive.image = std::string(value);
    return {};
  }
  if (name == "--log") {
    if (value.empty()) return "--log needs a file";
    line.logFile = std::string(value);
    return {};
  }
  if (name == "--release") {
    if (value.empty()) return "--release needs a MusicBrainz release id";
    line.release = std::string(value);
    return {};
  }
  if (name == "--id3") {
    if (value != "2.3" && value != "2.4") return "--id3 " + std::string(value) + ": expected 2.3 or 2.4";
    line.tagging.id3v23 = value == "2.3";
    return {};
  }
  if (name == "--tracks") return take(ParseTrackList(value), line.rip.tracks);
  if (name == "--range") return take(ParseFrameRange(value), line.rip.range);
  if (name == "--out") {
    if (value.empty()) return "--out needs a folder";
    line.rip.outDir = std::filesystem::path(std::string(value));
    return {};
  }
  if (name == "--name") return take(NamePattern::Parse(value, RipperWords()), line.rip.name);
  if (name == "--records-name") return take(NamePattern::ParseRecords(value, RipperWords()), line.rip.records);
  if (name == "--format") {
    const auto formats = ParseAudioFormats(value);
    if (!formats.Ok()) return formats.Error();
    line.rip.format = formats->read;
    line.rip.alsoFormats = formats->also;
    return {};
  }
  if (name == "--jitter-mode") return take(ParseJitterMode(value), line.tuning.jitterMode);
  // The limit here is the widest overlap possible with any block size. Whether it is below the
  // --blocks of this line is checked in CheckCombinations, since --blocks may come later.
  if (name == "--overlap") return take(Small(name, value, 0, ripper::kMaxBlocks - 1), line.tuning.overlap);
  if (name == "--blocks") return take(Small(name, value, 1, ripper::kMaxBlocks), line.tuning.blocks);
  if (name == "--retries") return take(Small(name, value, 1, kMaxRetries), line.tuning.retries);
  if (name == "--speed") return take(Small(name, value, 1, kMaxSpeed), line.tuning.speed);
  if (name == "--offset") {
    return take(ParseBoundedInteger(name, value, -ripper::kMaxReadOffsetSamples, ripper::kMaxReadOffsetSamples),
                line.offset);
  }
  if (name == "--max-offset") {
    return take(ParseBoundedInteger(name, value, 1, ripper::kMaxReadOffsetSamples), line.maxOffset);
  }
  // Reached when an option that takes a value has a row in kOptions but no branch above.
  return "unhandled option " + std::string(name);
}

// The rules that involve more than one option, run once all of them are applied so that their
// order on the line does not matter. An empty string means no conflict.
std::string CheckCombinations(const CommandLine& line) {
  // A letter and a device path are both given with --drive and count as one choice; the image and
  // the sample disc count as one each.
  const int drives = (line.drive.letter || line.drive.device ? 1 : 0) + (line.drive.image ? 1 : 0) +
                     (line.drive.sample ? 1 : 0);
  if (drives > 1) return "choose one of --drive, --image and --virtual";
  if (line.command == Command::Rip) {
    if (!line.rip.tracks.empty() && line.rip.range) return "choose either --tracks or --range";
    // Without --blocks the largest block is assumed for the overlap check. "--overlap 10 --blocks
    // 8" passes both single range checks and is refused here, as 10 is not less than 8.
    const std::int32_t blocks = line.tuning.blocks.value_or(ripper::kMaxBlocks);
    // Only typed options can collide here: ParseCommandLine has already dropped the jitter mode
    // and overlap of the configuration when --burst was given.
    if (line.tuning.burst && (line.tuning.jitterMode || line.tuning.overlap)) {
      return "--burst compares no overlap: give it without --jitter-mode and --overlap";
    }
    if (line.tuning.overlap && *line.tuning.overlap >= blocks) {
      return "--overlap must be less than --blocks (" + std::to_string(blocks) + ")";
    }
  }
  return {};
}

const ConfigKey* FindConfigKey(std::string_view key) {
  for (const auto& known : kConfigKeys) {
    if (known.key == key) return &known;
  }
  return nullptr;
}

// The key an option of the command line sets, and the value it says in the key's words.
std::optional<std::pair<const ConfigKey*, std::string>> KeyOf(const GivenOption& given) {
  for (const auto& known : kConfigKeys) {
    // A yes/no option has no value of its own, so its presence is reported as "yes"; any other
    // reports the text as typed.
    if (known.option == given.spec->name) return std::pair{&known, known.yesNo ? "yes" : std::string(given.value)};
    // --no-eject is thus reported as "no" for the key eject. Keys without an option for `no` are
    // skipped.
    if (!known.whenNo.empty() && known.whenNo == given.spec->name) return std::pair{&known, std::string("no")};
  }
  return std::nullopt;
}

// The configuration's entries as options given before the command line's, and its keys as the
// defaults in force. "~/" at the start of a folder is the home folder, as a shell would read it.
std::string FromConfiguration(const ConfigFile& config, std::vector<GivenOption>& options, std::vector<Setting>& settings,
                              std::vector<std::string>& stored, std::vector<std::string>* warnings) {
  const auto where = [&](const ConfigEntry& entry) { return config.path.string() + ":" + std::to_string(entry.line); };
  // The options pushed below hold views of these strings. Growing the vector would move the
  // strings and leave earlier views dangling, so room for one string per entry, the most that can
  // be added, is reserved first.
  stored.reserve(config.entries.size());
  for (const ConfigEntry& entry : config.entries) {
    const ConfigKey* known = FindConfigKey(entry.key);
    if (known == nullptr) {
      // An unknown key is no error: it is reported if the caller wants warnings, and the remaining
      // entries still count.
      if (warnings != nullptr) {
        warnings->push_back(where(entry) + ": unknown key '" + entry.key + "', ignored (see 'pelorin help config')");
      }
      continue;
    }
    std::string value = entry.value;
    if (known->yesNo) {
      if (value != "yes" && value != "no") return where(entry) + ": " + entry.key + " is yes or no, not '" + value + "'";
    } else if (value.empty()) {
      return where(entry) + ": " + entry.key + " needs a value";
    }
    if (known->key == "out" && value.starts_with("~/")) {
      const char* home = std::getenv("HOME");
      if (home == nullptr || home[0] != '/') return where(entry) + ": out: '~/' needs HOME, an absolute folder";
      // The slash is kept from the value: with HOME=/home/u, "~/music" becomes "/home/u/music".
      // Only `out` is treated so.
      value = std::string(home) + value.substr(1);
    }
    for (Setting& setting : settings) {
      // The setting shows the value as it is written in the file, with "~/" not replaced, next to
      // the line it came from.
      if (setting.key == known->key) setting = {std::string(known->key), entry.value, Setting::Source::File, entry.line};
    }
    const std::string_view option = known->yesNo ? (value == "yes" ? known->option : known->whenNo) : known->option;
    // This answer is what the table gives as the default, "yes" for picture and "no" for
    // embed-cover, so there is no option to add. The setting above already names the file as its
    // source.
    if (option.empty()) continue;
    stored.push_back(std::move(value));
    options.push_back({FindOption(option), stored.back(), &entry});
  }
  return {};
}

}  // namespace

// The commands for which the configuration is applied. They are the same two that InScope accepts
// for Scope::Rip; a command added only here would refuse every option its configuration gives.
bool ReadsConfiguration(Command command) { return command == Command::Rip || command == Command::Config; }

// The command line's spelling of choices that the ripper's messages may mention; the name pattern
// parsers are given it too.
ripper::ChoiceWords RipperWords() {
  return {.givenOffset = "--offset",
          .offline = "--offline",
          .hiddenTrack = "-t 0-",
          .folder = "--out",
          .release = "--release ID"};
}

// Replaces the ripper's word for a field by the option that sets it, so that the message speaks of
// what was typed. If the word for Folder were "folder", "folder: no such place" would become
// "--out: no such place".
std::string InOptionWords(ripper::RequestField field, const std::string& reason) {
  const std::string_view word = ripper::FieldWord(field);
  // Only a reason that begins with the field's word is changed; any other is returned whole.
  if (field == ripper::RequestField::None || reason.compare(0, word.size(), word) != 0) return reason;
  return std::string(OptionOf(field)) + reason.substr(word.size());
}

Result<CommandLine> ParseCommandLine(std::span<const std::string_view> args, const ConfigFile* config,
                                     std::vector<std::string>* warnings) {
  using Answer = Result<CommandLine>;
  CommandLine line;
  std::optional<Command> command;
  std::vector<std::string_view> operands;
  std::vector<GivenOption> options;
  // Set by "--". From then on a word counts as an operand even when it begins with a dash.
  bool onlyOperands = false;
  bool help = false;
  bool version = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // An empty word and a lone "-" are no options either. The first word that lands here must be
    // the command; later ones are its operands, judged after the loop.
    if (onlyOperands || arg.empty() || arg.front() != '-' || arg == "-") {
      if (!command) {
        for (const auto& [name, value] : kCommands) {
          if (name == arg) command = value;
        }
        if (!command) return Answer::Fail("unknown command '" + std::string(arg) + "'");
      } else {
        operands.push_back(arg);
      }
      continue;
    }
    std::optional<std::string_view> inlineValue;
    // The name differs from the word only when a short form was recognised, and then any attached
    // value is already split off. Otherwise a word is split at its first "=", so a value may
    // itself contain more of them.
    if (auto [name, attached] = LongForm(arg); name != arg) {
      arg = name;
      inlineValue = attached;
    } else if (const auto equals = arg.find('='); equals != std::string_view::npos) {
      inlineValue = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const OptionSpec* spec = FindOption(arg);
    if (spec == nullptr) return Answer::Fail("unknown option '" + std::string(arg) + "'");
    if (spec->name == "--") {
      onlyOperands = true;
      continue;
    }
    if (spec->name == "--help" || spec->name == "-h") {
      // Only noted, and the loop goes on, so an unknown option or a missing value elsewhere on the
      // line is still an error.
      help = true;
      continue;
    }
    if (spec->name == "--version" || spec->name == "-V") {
      version = true;
      continue;
    }
    if (!spec->takesValue && inlineValue) return Answer::Fail(std::string(arg) + " takes no value");
    std::string_view value;
    if (spec->takesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next word is taken whatever it looks like, which is what lets "--offset -30" give a
        // negative number. Moving the index on keeps that word from being read again as an option.
        value = args[++i];
      } else {
        return Answer::Fail(std::string(arg) + " needs a value");
      }
    }
    // Not applied yet: the command may still follow, and the configuration's options have to come
    // first.
    options.push_back({spec, value});
  }

  // "rip --help" and "help rip" both show the help of rip; "help" and "--help" alone, all of it.
  if (command == Command::Help && !operands.empty()) {
    for (const auto& [name, value] : kCommands) {
      if (name == operands.front()) line.helpTopic = value;
    }
    if (!line.helpTopic) return Answer::Fail("help: unknown command '" + std::string(operands.front()) + "'");
  } else if (help && command && *command != Command::Help) {
    line.helpTopic = *command;
  }
  // Help wins over version, and version over the command: "rip --version" prints the version. A
  // line without a command is a request for help.
  line.command = help ? Command::Help : version ? Command::Version : command.value_or(Command::Help);
  // vdrive hands the rest of its line to another program, so only a line it begins is its own.
  if (line.command == Command::Vdrive) return Answer::Fail("vdrive must be the first word, before any option");
  // Neither of these has a help text to single out, so no topic is left and the whole usage is
  // meant.
  if (line.helpTopic == Command::Help || line.helpTopic == Command::Version) line.helpTopic.reset();
  // Leaves before the configuration is read and the options are applied, so help can still be had
  // with a faulty pelorin.conf or a value that is out of range.
  if (line.command == Command::Help || line.command == Command::Version) return line;

  // The configuration's values are given first, so that the command line's win.
  std::vector<std::string> configValues;
  if (ReadsConfiguration(line.command)) {
    // One setting per key, starting with its default. The file and then the typed options
    // overwrite these in place, so the list keeps its length and order.
    for (const auto& known : kConfigKeys) line.settings.push_back({std::string(known.key), std::string(known.byDefault)});
    if (config != nullptr) {
      line.configPath = config->path;
      line.configPresent = config->present;
      std::vector<GivenOption> configured;
      if (std::string why = FromConfiguration(*config, configured, line.settings, configValues, warnings); !why.empty()) {
        return Answer::Fail(why);
      }
      // --burst compares nothing, so the configuration's overlap check gives way to it.
      const bool burst = std::any_of(options.begin(), options.end(),
                                     [](const GivenOption& given) { return given.spec->name == "--burst"; });
      // Only the file's options are removed. A typed --overlap beside --burst stays, and a rip is
      // then refused by CheckCombinations.
      std::erase_if(configured, [burst](const GivenOption& given) {
        return burst && (given.spec->name == "--jitter-mode" || given.spec->name == "--overlap");
      });
      for (Setting& setting : line.settings) {
        if (burst && (setting.key == "jitter-mode" || setting.key == "overlap")) {
          setting = {setting.key, "none (--burst)", Setting::Source::CommandLine, 0};
        }
      }
      // In front, because Apply overwrites: with "overlap = 3" in the file and a typed --overlap
      // 5, the 5 is applied last and stays.
      options.insert(options.begin(), configured.begin(), configured.end());
    }
  }
  for (const GivenOption& given : options) {
    if (!InScope(given.spec->scope, line.command)) {
      return Answer::Fail(std::string(given.spec->name) + " does not apply to this command");
    }
    if (std::string why = Apply(line, given); !why.empty()) {
      // A value from the file is reported with its path, line and key, as the option named in the
      // reason was never typed. `config` is not null then, since only its entries set this
      // pointer.
      if (given.entry == nullptr) return Answer::Fail(why);
      return Answer::Fail(config->path.string() + ":" + std::to_string(given.entry->line) + ": " + given.entry->key +
                          " = " + given.entry->value + ": " + why);
    }
    // The file's entries were recorded as settings when they were read; recording them again would
    // name the command line as their source.
    if (given.entry != nullptr) continue;
    if (const auto key = KeyOf(given)) {
      // The list is empty for commands that read no configuration, and this does nothing for them.
      for (Setting& setting : line.settings) {
        if (setting.key == key->first->key) setting = {setting.key, key->second, Setting::Source::CommandLine, 0};
      }
    }
  }

  if (line.command == Command::OffsetFind) {
    // Offsets are given to a rip with --offset; finding one is the only command about them.
    if (operands.size() != 1 || operands[0] != "find") return Answer::Fail("offset takes one word: find");
    // The word has done its work; left in place, it would be refused below as an unexpected
    // argument.
    operands.clear();
  }
  if (line.command == Command::Verify) {
    if (operands.size() > 1) return Answer::Fail("unexpected argument '" + std::string(operands.back()) + "'");
    if (operands.empty() || operands[0].empty()) return Answer::Fail("verify needs a cue sheet or a rip's folder");
    line.verifyTarget = std::string(operands[0]);
    operands.clear();
  }
  if (line.command == Command::DriveAnalyze) {
    if (operands.size() != 1 || operands[0] != "analyze") return Answer::Fail("drive takes one word: analyze");
    operands.clear();
  }
  // The commands that take exactly one operand. Those with words of their own to check have
  // cleared theirs above, so for the others any operand left is one too many.
  const bool needsOperand =
      line.command == Command::Play || line.command == Command::Speed || line.command == Command::VerifyLog;
  if (operands.size() > (needsOperand ? 1u : 0u)) {
    // The last word is named: "play 3 4" complains of '4'.
    return Answer::Fail("unexpected argument '" + std::string(operands.back()) + "'");
  }
  if (needsOperand) {
    if (operands.empty() && line.command == Command::VerifyLog) return Answer::Fail("verify-log needs a log file");
    if (operands.empty()) return Answer::Fail(line.command == Command::Play ? "play needs a track number" : "speed needs a multiple of 1x");
    if (line.command == Command::VerifyLog) {
      if (operands[0].empty()) return Answer::Fail("verify-log needs a log file");
      line.verifyLog = std::string(operands[0]);
    } else if (line.command == Command::Play) {
      // The word "play" stands where an option's name would in the message; 99 is the highest
      // track number an audio CD can have.
      auto track = Small("play", operands[0], 1, 99);
      if (!track.Ok()) return Answer::Fail(track.Error());
      line.track = *track;
    } else {
      auto speed = Small("speed", operands[0], 1, kMaxSpeed);
      if (!speed.Ok()) return Answer::Fail(speed.Error());
      // The speed command has this field to itself; the --speed option of rip is stored in the
      // tuning.
      line.speed = *speed;
    }
  }
  if (std::string why = CheckCombinations(line); !why.empty()) return Answer::Fail(why);
  return line;
}

}  // namespace pelorin::cli
