// pelorin.conf read and laid under the command line: what it gives is a default, what the
// command line gives wins, and every mistake in it names its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/config_file.h"

namespace pelorin::cli {
namespace {

// One text holds the forms a line can take: comment, blank, plain, padded, quoted, empty, tabbed,
// one ending in a carriage return and a last one with no newline.
TEST(CliConfigurationTest, TheTextIsKeysAndValuesOneALine) {
  const auto entries = ParseConfigText(
      "# defaults\n"
      "\n"
      "format = flac\n"
      "   name=  {track} {title}  \r\n"
      "out = \"  spaced # not a comment \\\"q\\\" \\\\ \"\n"
      "eject =\n"
      "\tspeed\t=\t8");
  ASSERT_TRUE(entries.Ok()) << entries.Error();
  const std::vector<std::pair<std::string, std::string>> expected{{"format", "flac"},
                                                                  {"name", "{track} {title}"},
                                                                  {"out", "  spaced # not a comment \"q\" \\ "},
                                                                  {"eject", ""},
                                                                  {"speed", "8"}};
  // Stops before the loop, which would otherwise index past the end of a short list.
  ASSERT_EQ(entries->size(), expected.size());
  const std::vector<int> lines{3, 4, 5, 6, 7};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*entries)[i].key, expected[i].first);
    EXPECT_EQ((*entries)[i].value, expected[i].second);
    EXPECT_EQ((*entries)[i].line, lines[i]);
  }
}

// The messages start with the bare line number, as the parser is given text and knows no file
// name. The path is put in front later, when the entries are laid under a command line.
TEST(CliConfigurationTest, AMalformedLineIsNamedWithItsNumber) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"format flac\n", "1: expected KEY = VALUE"},
      {"# ok\n= flac\n", "2: no key before '='"},
      {"\n\nFormat = flac\n", "3: a key is lower-case letters"},
      {"jitter mode = none\n", "1: a key is lower-case letters"},
      {"name = \"open\n", "1: the quote is not closed"},
      {"name = \"a\" b\n", "1: text after the closing quote"},
      {"name = \"a\\n\"\n", "1: only \\\" and \\\\ may follow"},
      {"name = a\x1b[2Jb\n", "1: a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto entries = ParseConfigText(c.text);
    ASSERT_FALSE(entries.Ok());
    EXPECT_EQ(entries.Error().rfind(c.error, 0), 0u) << entries.Error();
  }
}

// Makes a configuration from text without touching the disk: the path is only a name to appear in
// messages. EXPECT is used because ASSERT needs a function that returns nothing, so text that
// fails to parse is reported and gives an empty list.
ConfigFile File(const std::string& text) {
  auto entries = ParseConfigText(text);
  EXPECT_TRUE(entries.Ok()) << entries.Error();
  return {.path = "/conf/pelorin.conf", .present = true, .entries = entries.Ok() ? *entries : std::vector<ConfigEntry>{}};
}

// Returns a reference into the line's own settings, so the CommandLine must outlive it; the
// callers pass a named one.
const Setting& Find(const CommandLine& line, const std::string& key) {
  const auto found = std::find_if(line.settings.begin(), line.settings.end(), [&](const Setting& s) { return s.key == key; });
  EXPECT_NE(found, line.settings.end()) << key;
  return *found;
}

// Three keys are set on both sides (format, eject, retries), one only in the file (overlap), and
// two are left to their defaults. That shows each source in one run.
TEST(CliConfigurationTest, TheCommandLineWinsAndEachValueSaysWhereItCameFrom) {
  const ConfigFile config = File("format = flac\nname = {albumartist} - {album}/{track} {title}\neject = yes\n"
                                 "overlap = 3\nretries = 5\nsize = large\n");
  std::vector<std::string> warnings;
  std::vector<std::string_view> args{"rip", "-f", "mp3", "--no-eject", "--retries", "7"};
  const auto line = ParseCommandLine(args, &config, &warnings);
  ASSERT_TRUE(line.Ok()) << line.Error();
  EXPECT_EQ(line->rip.format, ripper::AudioFormat::Mp3);
  EXPECT_FALSE(line->eject);
  EXPECT_EQ(line->tuning.overlap, 3);
  EXPECT_EQ(line->tuning.retries, 7);
  EXPECT_EQ(line->rip.name.FileName(2, ".mp3"), "Unknown Artist - Unknown Album/02 Track 02.mp3");
  // An unknown key does not stop the rip. It is reported through the warnings list with its line,
  // here 6, and otherwise ignored.
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "/conf/pelorin.conf:6: unknown key 'size', ignored (see 'pelorin help config')"});
  struct Expected {
    const char* key;
    const char* value;
    Setting::Source source;
    int line;
  } const expected[] = {
      {"format", "mp3", Setting::Source::CommandLine, 0},
      {"name", "{albumartist} - {album}/{track} {title}", Setting::Source::File, 2},
      {"eject", "no", Setting::Source::CommandLine, 0},
      {"overlap", "3", Setting::Source::File, 4},
      {"retries", "7", Setting::Source::CommandLine, 0},
      {"records-name", "rip", Setting::Source::Default, 0},
      {"speed", "the drive's own", Setting::Source::Default, 0},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.key);
    const Setting& setting = Find(*line, e.key);
    EXPECT_EQ(setting.value, e.value);
    EXPECT_EQ(setting.source, e.source);
    EXPECT_EQ(setting.line, e.line);
  }
  // Commands the configuration is not for never see it.
  std::vector<std::string_view> toc{"toc"};
  // Valid as text, but ogg is a format that rip refuses. Since toc takes nothing from the
  // configuration, the bad value must neither stop it nor show among its settings.
  const ConfigFile broken = File("format = ogg\n");
  EXPECT_TRUE(ParseCommandLine(toc, &broken).Ok());
  EXPECT_TRUE(ParseCommandLine(toc, &broken)->settings.empty());
}

// Each text is well formed, so the refusal comes from ParseCommandLine when it applies the entry.
// Most messages give the path and line, then the entry, then the option's own complaint; a bad yes
// or no and an empty value have wording of their own.
TEST(CliConfigurationTest, AValueTheOptionRefusesNamesItsLine) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"format = ogg\n", "/conf/pelorin.conf:1: format = ogg: --format"},
      {"\nname = ../x%d\n", "/conf/pelorin.conf:2: name = ../x%d: --name '../x%d': a name may not contain '..'"},
      {"records-name = {title}\n", "/conf/pelorin.conf:1: records-name = {title}: --records-name '{title}'"},
      {"eject = sometimes\n", "/conf/pelorin.conf:1: eject is yes or no, not 'sometimes'"},
      {"out =\n", "/conf/pelorin.conf:1: out needs a value"},
      {"overlap = 27\n", "/conf/pelorin.conf:1: overlap = 27: --overlap: expected a whole number from 0 to 26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConfigFile config = File(c.text);
    std::vector<std::string_view> args{"rip"};
    // The list for warnings is left out, which the parser allows.
    const auto line = ParseCommandLine(args, &config);
    ASSERT_FALSE(line.Ok());
    EXPECT_EQ(line.Error().rfind(c.error, 0), 0u) << line.Error();
  }
  // --burst compares nothing, so the configuration's overlap check gives way to it.
  const ConfigFile tuned = File("jitter-mode = onerror\noverlap = 2\n");
  // Typed together, --burst and --overlap are refused as a contradiction. Here the overlap comes
  // from the file, so it is only a default, and the typed --burst wins without an error.
  std::vector<std::string_view> burst{"rip", "--burst"};
  const auto line = ParseCommandLine(burst, &tuned);
  ASSERT_TRUE(line.Ok()) << line.Error();
  EXPECT_FALSE(line->tuning.overlap);
  EXPECT_FALSE(line->tuning.jitterMode);
  // The overlap of 2 is not shown as if it were in force: the setting says that --burst removed
  // it, and names the command line as its source.
  EXPECT_EQ(Find(*line, "overlap").value, "none (--burst)");
  EXPECT_EQ(Find(*line, "overlap").source, Setting::Source::CommandLine);
}

}  // namespace
}  // namespace pelorin::cli
