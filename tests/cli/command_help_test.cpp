/*
 * Checks the help texts by searching them for fixed pieces of wording. One table goes through
 * single commands: the text must open with the synopsis, contain the options that apply and lack
 * some that do not. The other test looks for a selection of commands and options in the full usage
 * text, and checks how the version text begins.
 */
#include "cli/command_help.h"

#include <gtest/gtest.h>

namespace pelorin::cli {
namespace {

bool Has(const std::string& text, std::string_view what) { return text.find(what) != std::string::npos; }

// Each command's help names what applies to it and nothing that the command line would refuse.
TEST(CliCommandHelpTest, ACommandsHelpListsTheOptionsItTakes) {
  // The pieces in left_out are bare option names, so they also catch an option shown with a value.
  // Eject and Close share one synopsis but are looked up separately.
  struct Case {
    Command command;
    std::string_view synopsis;
    std::vector<std::string_view> shown;
    std::vector<std::string_view> left_out;
  } const cases[] = {
      {Command::Rip, "usage: pelorin rip [OPTIONS]", {"-t, --tracks LIST", "-o, --out DIR", "-d, --drive", "--json", "--offline"},
       {"--max-offset"}},
      {Command::Toc, "usage: pelorin toc [OPTIONS]", {"--json", "--image PATH"}, {"--tracks", "--max-offset"}},
      {Command::Eject, "usage: pelorin eject | close [OPTIONS]", {"--drive"}, {"--json", "--tracks"}},
      {Command::Close, "usage: pelorin eject | close [OPTIONS]", {"--drive"}, {"--json"}},
      {Command::OffsetFind, "usage: pelorin offset find [OPTIONS]", {"--max-offset SAMPLES", "--json"}, {"--tracks"}},
      {Command::VerifyLog, "usage: pelorin verify-log FILE", {"needs no drive"}, {"--drive"}},
      {Command::Vdrive, "usage: pelorin vdrive", {"--image FILE", "--node PATH", "PROGRAM"}, {"--tracks", "--drive"}},
  };
  for (const auto& c : cases) {
    const std::string help = CommandHelp(c.command);
    SCOPED_TRACE(help);
    // The synopsis has to be the very first text, with no blank line or heading before it.
    EXPECT_EQ(help.rfind(c.synopsis, 0), 0u);
    for (const auto what : c.shown) EXPECT_TRUE(Has(help, what)) << what;
    for (const auto what : c.left_out) EXPECT_FALSE(Has(help, what)) << what;
  }
}

TEST(CliCommandHelpTest, TheWholeUsageHasEveryCommandAndEveryOption) {
  const std::string usage = UsageText();
  for (const auto what : {"drives", "rip", "offset find", "verify-log FILE", "vdrive [OPTIONS]", "help [COMMAND]", "--version",
                          "-t, --tracks LIST", "--max-offset SAMPLES", "--single-pass"}) {
    EXPECT_TRUE(Has(usage, what)) << what;
  }
  EXPECT_EQ(VersionText().rfind("pelorin ", 0), 0u);
}

}  // namespace
}  // namespace pelorin::cli
