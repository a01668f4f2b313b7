/*
 * Turns lists of words into a CommandLine or an error by way of ParseCommandLine, with no drive,
 * disc or process involved, and checks the fields or the error text that come back. Accepted lines
 * are checked field by field, refused ones by a piece of their message. Most tests go through a
 * small helper that calls the parser without a configuration. No state is shared between the
 * tests, so they can run in any order.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelorin::cli {
namespace {

using ripper::AudioFormat;
using ripper::Result;

// Lets a test write its words as a braced list. The vector is gone once the call is over, but the
// words are string literals, which last for the whole run.
Result<CommandLine> Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

// Mixes the ways a line may be written: an option before the command, a value joined by '=' and
// values as words of their own.
TEST(CliCommandLineTest, ReadsARipWithEveryOption) {
  const auto line = Parse({"--virtual", "rip", "--tracks=2-3", "--out", "music", "--name", "cd%02d", "--format",
                           "flac", "--jitter-mode", "onerror", "--overlap", "3", "--blocks", "20", "--retries", "5",
                           "--speed", "8", "--events", "--log", "rip.log"});
  ASSERT_TRUE(line.Ok()) << line.Error();
  EXPECT_EQ(line->command, Command::Rip);
  EXPECT_TRUE(line->drive.sample);
  // A range takes in both ends and is spread into single numbers.
  EXPECT_EQ(line->rip.tracks, (std::vector<int>{2, 3}));
  EXPECT_EQ(line->rip.outDir, "music");
  // The name is kept as a pattern, so it is checked by what it makes: track 2 through cd%02d, with
  // the extension added, is cd02.flac.
  EXPECT_EQ(line->rip.name.FileName(2, ".flac"), "cd02.flac");
  EXPECT_EQ(line->rip.format, AudioFormat::Flac);
  EXPECT_EQ(line->tuning.jitterMode, OnError);
  EXPECT_EQ(line->tuning.overlap, 3);
  EXPECT_EQ(line->tuning.blocks, 20);
  EXPECT_EQ(line->tuning.retries, 5);
  EXPECT_EQ(line->tuning.speed, 8);
  EXPECT_TRUE(line->events);
  EXPECT_EQ(line->logFile, "rip.log");
}

TEST(CliCommandLineTest, ReadsTheCommandsWithOperands) {
  const auto play = Parse({"play", "3", "--drive", "e:"});
  ASSERT_TRUE(play.Ok()) << play.Error();
  EXPECT_EQ(play->command, Command::Play);
  EXPECT_EQ(play->track, 3);
  // The letter is raised to upper case and the colon dropped.
  EXPECT_EQ(play->drive.letter, 'E');
  const auto speed = Parse({"speed", "16"});
  ASSERT_TRUE(speed.Ok());
  EXPECT_EQ(speed->speed, 16);
  // An option that takes a value takes the next word whatever it looks like, so a file name that
  // begins with dashes needs no escape.
  const auto image = Parse({"toc", "--image", "--odd-name.cue", "--json"});
  ASSERT_TRUE(image.Ok()) << image.Error();
  EXPECT_EQ(image->drive.image, "--odd-name.cue");
  EXPECT_TRUE(image->json);
  // No words at all is a request for help, not an error.
  EXPECT_EQ(Parse({})->command, Command::Help);
  // Words are judged from left to right, so an unknown option ahead of --help is still an error;
  // on the next line, with nothing wrong before it, --help wins.
  EXPECT_EQ(Parse({"rip", "--bogus", "--help"}).Ok(), false);
  EXPECT_EQ(Parse({"rip", "--help"})->command, Command::Help);
  // After the double dash a word that starts with '-' is an operand, which is how a folder named
  // -rip- can be verified.
  const auto verify = Parse({"verify", "--json", "--", "-rip-"});
  ASSERT_TRUE(verify.Ok()) << verify.Error();
  EXPECT_EQ(verify->command, Command::Verify);
  EXPECT_EQ(verify->verifyTarget, "-rip-");
  const auto info = Parse({"info", "--offline", "--virtual"});
  ASSERT_TRUE(info.Ok()) << info.Error();
  EXPECT_TRUE(info->offline);
}

// Covers unknown words, missing or unwanted values, options of another command, options that
// exclude each other, numbers out of range and wrong operands. The numeric cases sit just past a
// limit: blocks run from 1 to 27, and overlap stops at 26 because it must be less than blocks, so
// 5 with 5 is refused as well.
TEST(CliCommandLineTest, RefusesMistakesWithAReason) {
  struct Case {
    std::vector<std::string_view> args;
    // A piece of the message that may stand anywhere in it, so the wording around it can change
    // without breaking the test.
    const char* reason;
  } const cases[] = {
      {{"rpi"}, "unknown command 'rpi'"},
      {{"rip", "--trakcs", "1"}, "unknown option '--trakcs'"},
      {{"rip", "--out"}, "--out needs a value"},
      {{"rip", "--virtual=yes"}, "--virtual takes no value"},
      {{"toc", "--tracks", "1"}, "--tracks does not apply"},
      {{"drives", "--events"}, "--events does not apply"},
      {{"eject", "--json"}, "--json does not apply"},
      {{"rip", "--tracks", "1", "--range", "0:10"}, "either --tracks or --range"},
      {{"toc", "--drive", "D", "--virtual"}, "one of --drive, --image and --virtual"},
      {{"toc", "--image", "a.cue", "--virtual"}, "one of --drive, --image and --virtual"},
      {{"rip", "--overlap", "5", "--blocks", "5"}, "--overlap must be less than --blocks (5)"},
      {{"rip", "--overlap", "27"}, "--overlap: expected a whole number from 0 to 26"},
      {{"rip", "--burst", "--overlap", "2"}, "--burst compares no overlap"},
      {{"rip", "--jitter-mode", "none", "--burst"}, "--burst compares no overlap"},
      {{"rip", "--blocks", "28"}, "--blocks: expected a whole number from 1 to 27"},
      {{"rip", "--retries", "0"}, "--retries: expected"},
      {{"rip", "--speed", "fast"}, "--speed: expected"},
      {{"rip", "--name", "../x%d"}, "'..'"},
      {{"rip", "--out", ""}, "--out needs a folder"},
      {{"play"}, "play needs a track number"},
      {{"play", "0"}, "play: expected a whole number from 1 to 99"},
      {{"speed"}, "speed needs"},
      {{"eject", "now"}, "unexpected argument 'now'"},
      {{"play", "1", "2"}, "unexpected argument '2'"},
      {{"verify"}, "verify needs a cue sheet or a rip's folder"},
      {{"verify", "a", "b"}, "unexpected argument 'b'"},
      {{"verify", "a", "--offline"}, "--offline does not apply"},
      {{"info", "x"}, "unexpected argument 'x'"},
  };
  for (const auto& c : cases) {
    // The whole line is put together for the trace, since the command alone would not tell apart
    // the many cases that start with rip.
    std::string joined;
    for (auto a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    const auto line = Parse(c.args);
    // Has to stop the test, as there is no error to read from a line that was accepted.
    ASSERT_FALSE(line.Ok());
    EXPECT_NE(line.Error().find(c.reason), std::string::npos) << line.Error();
  }
}

// The short forms read as their long ones do, with the value apart or joined.
TEST(CliCommandLineTest, ShortOptionsAreTheirLongOnes) {
  // Short options with the value apart (-t 2-) and joined to the letter (-dE, -ncd%02d) in one
  // line.
  const auto line = Parse({"rip", "-t", "2-", "-o", "music", "-dE", "-f", "flac", "-ncd%02d"});
  ASSERT_TRUE(line.Ok()) << line.Error();
  // An open range cannot be spread out here, because the parser has no disc to count tracks on. It
  // stays as the first number and a marker for the last track.
  EXPECT_EQ(line->rip.tracks, (std::vector<int>{2, ripper::kToTheLastTrack}));
  EXPECT_EQ(line->rip.outDir, "music");
  EXPECT_EQ(line->drive.letter, 'E');
  EXPECT_EQ(line->rip.format, AudioFormat::Flac);
  EXPECT_EQ(line->rip.name.FileName(3, ".flac"), "cd03.flac");
  // Messages use the long name even when the short one was typed; only an unknown short option is
  // repeated as it was written.
  EXPECT_EQ(Parse({"rip", "-t"}).Error(), "--tracks needs a value");
  EXPECT_EQ(Parse({"toc", "-t", "1"}).Error(), "--tracks does not apply to this command");
  EXPECT_EQ(Parse({"rip", "-x"}).Error(), "unknown option '-x'");
}

TEST(CliCommandLineTest, HelpOfOneCommandAndTheVersion) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    // The command that help is asked about. It is empty for general help, and asking for help on
    // help counts as general too.
    std::optional<Command> topic;
  } const cases[] = {
      {{"help"}, Command::Help, std::nullopt},
      {{"--help"}, Command::Help, std::nullopt},
      {{"help", "rip"}, Command::Help, Command::Rip},
      {{"rip", "--help"}, Command::Help, Command::Rip},
      {{"toc", "-h"}, Command::Help, Command::Toc},
      {{"help", "offset"}, Command::Help, Command::OffsetFind},
      {{"help", "help"}, Command::Help, std::nullopt},
      {{"help", "vdrive"}, Command::Help, Command::Vdrive},
      {{"--version"}, Command::Version, std::nullopt},
      {{"-V"}, Command::Version, std::nullopt},
      {{"version"}, Command::Version, std::nullopt},
  };
  // Both orders, "help rip" and "rip --help", must give the same result: the command becomes Help
  // and the command asked about moves to the topic.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const auto line = Parse(c.args);
    ASSERT_TRUE(line.Ok()) << line.Error();
    EXPECT_EQ(line->command, c.command);
    EXPECT_EQ(line->helpTopic, c.topic);
  }
  EXPECT_EQ(Parse({"help", "rpi"}).Error(), "help: unknown command 'rpi'");
  // Help on vdrive is accepted above, but the command itself is refused once an option stands
  // before it.
  EXPECT_EQ(Parse({"--json", "vdrive", "ls"}).Error(), "vdrive must be the first word, before any option");
}

// The double dash is dropped and does not count as the track number, so play still finds its one
// operand.
TEST(CliCommandLineTest, OperandsAfterDoubleDashAreNotOptions) {
  const auto line = Parse({"play", "--", "4"});
  ASSERT_TRUE(line.Ok()) << line.Error();
  EXPECT_EQ(line->track, 4);
}

}  // namespace
}  // namespace pelorin::cli
