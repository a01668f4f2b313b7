// pelorin config: what a rip would take for each option the configuration may give, and from where.
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/output.h"

namespace pelorin::cli {
namespace {

std::string SourceText(const Setting& setting, const CommandLine& line) {
  switch (setting.source) {
    case Setting::Source::Default: return "default";
    case Setting::Source::File: return line.configPath->string() + ":" + std::to_string(setting.line);
    case Setting::Source::CommandLine: return "command line";
  }
  return {};
}

std::string_view SourceWord(Setting::Source source) {
  switch (source) {
    case Setting::Source::Default: return "default";
    case Setting::Source::File: return "file";
    case Setting::Source::CommandLine: return "command line";
  }
  return {};
}

}  // namespace

// Parses the arguments twice. The first pass, without defaults, tells which command is meant, so a
// bad command line or a command that takes no defaults returns before the file is looked for. The
// second starts afresh from the same arguments with the file's values under them.
ripper::Result<CommandLine> ParseWithConfiguration(std::span<const std::string_view> args) {
  auto line = ParseCommandLine(args);
  if (!line.Ok() || !ReadsConfiguration(line->command)) return line;
  const auto path = ConfigFilePath();
  ConfigFile config;
  if (path) {
    auto read = ReadConfigFile(*path);
    if (!read.Ok()) return ripper::Result<CommandLine>::Fail(read.Error() + "; the file is left as it is");
    config = std::move(*read);
  }
  std::vector<std::string> warnings;
  // A file that is not there still passes a config, with its path and no entries; null means no
  // folder was found.
  auto configured = ParseCommandLine(args, path ? &config : nullptr, &warnings);
  // Comes before the return, so warnings collected by a second pass that then fails are still
  // shown.
  for (const std::string& warning : warnings) Notice(warning);
  return configured;
}

ExitStatus RunConfig(const CommandLine& line) {
  if (line.json) {
    JsonWriter json;
    json.BeginObject().Key("file");
    line.configPath ? json.String(line.configPath->string()) : json.Null();
    json.Key("present").Bool(line.configPresent).Key("settings").BeginArray();
    for (const Setting& setting : line.settings) {
      json.BeginObject().Key("key").String(setting.key).Key("value").String(setting.value);
      json.Key("source").String(SourceWord(setting.source)).Key("line");
      // Null keeps a reader from taking the field's initial 0 for a place in the file.
      setting.source == Setting::Source::File ? json.Number(setting.line) : json.Null();
      json.EndObject();
    }
    json.EndArray().EndObject();
    WriteOut(json.Text() + "\n");
    return ExitStatus::Success;
  }
  std::string text = "configuration: ";
  if (!line.configPath) {
    text += "none (neither XDG_CONFIG_HOME nor HOME names an absolute folder)\n";
  } else {
    text += line.configPath->string() + (line.configPresent ? "\n" : " (not there)\n");
  }
  // The widest key and value are measured first, so that the subtractions below cannot wrap and at
  // least two blanks follow each column. With "format" (6) and "jitter-mode" (11) as the keys,
  // "format" is padded by 11 + 2 - 6 = 7.
  std::size_t keyWidth = 0;
  std::size_t valueWidth = 0;
  for (const Setting& setting : line.settings) {
    keyWidth = std::max(keyWidth, setting.key.size());
    valueWidth = std::max(valueWidth, setting.value.size());
  }
  for (const Setting& setting : line.settings) {
    text += setting.key + std::string(keyWidth + 2 - setting.key.size(), ' ') + setting.value +
            std::string(valueWidth + 2 - setting.value.size(), ' ') + SourceText(setting, line) + "\n";
  }
  WriteOut(text);
  return ExitStatus::Success;
}

}  // namespace pelorin::cli
