// --offset, --max-offset and `offset find` on the command line, and the drives table's offsets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/drive_report.h"

namespace pelorin::cli {
namespace {

ripper::Result<CommandLine> Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CliOffsetCommandLineTest, TheOffsetIsGivenInSamplesEitherWayAndOffsetFindIsOneCommand) {
  EXPECT_EQ(Parse({"rip", "--offset", "+667"}).Ok(), false);
  EXPECT_EQ(Parse({"rip", "--offset", "667"})->offset, 667);
  EXPECT_EQ(Parse({"rip", "--offset=-1164"})->offset, -1164);
  EXPECT_EQ(Parse({"rip", "--offset", "-5880"})->offset, -5880);
  EXPECT_EQ(Parse({"rip"})->offset, std::nullopt);
  const auto find = Parse({"offset", "find", "--virtual", "--json"});
  ASSERT_TRUE(find.Ok()) << find.Error();
  EXPECT_EQ(find->command, Command::OffsetFind);
  EXPECT_TRUE(find->json);
  EXPECT_EQ(find->maxOffset, 5880);
  EXPECT_EQ(Parse({"offset", "find", "--max-offset", "1200"})->maxOffset, 1200);

  const struct {
    std::vector<std::string_view> args;
    const char* reason;
  } refused[] = {
      {{"rip", "--offset", "5881"}, "--offset: expected a whole number from -5880 to 5880, got '5881'"},
      {{"rip", "--offset", "6x"}, "--offset: expected a whole number from -5880 to 5880, got '6x'"},
      {{"toc", "--offset", "6"}, "--offset does not apply to this command"},
      {{"offset"}, "offset takes one word: find"},
      {{"offset", "guess"}, "offset takes one word: find"},
      {{"offset", "find", "again"}, "offset takes one word: find"},
      {{"offset", "find", "--offset", "6"}, "--offset does not apply to this command"},
      {{"offset", "find", "--max-offset", "0"}, "--max-offset: expected a whole number from 1 to 5880, got '0'"},
      {{"rip", "--max-offset", "10"}, "--max-offset does not apply to this command"},
  };
  for (const auto& c : refused) {
    const auto line = Parse(c.args);
    ASSERT_FALSE(line.Ok()) << c.reason;
    EXPECT_EQ(line.Error(), c.reason);
  }
}

TEST(CliOffsetCommandLineTest, TheDrivesTableShowsEachModelsRememberedOffset) {
  const std::vector<DriveInfo> drives{
      {.letter = 'D', .vendor = "ACME", .product = "CD-ROM", .capabilities = {"ReadsCDR", "SupportsC2Pointers"}, .maxReadSpeed = 8,
       .mechanism = mTray, .offset = 667, .device = "/dev/sr0"},
      {.letter = 'E', .vendor = "ACME", .product = "OTHER", .capabilities = {}, .maxReadSpeed = 8,
       .mechanism = mTray, .offset = std::nullopt, .device = "virtual:sample"},
  };
  const std::string text = DrivesText(drives);
  // People read words; the JSON keeps the control's member names.
  EXPECT_NE(text.find("D: ACME CD-ROM, loads by tray, reads at up to 8x\n   reads CD-R, reports C2 error pointers\n"
                      "   read offset: +667 samples (remembered)\n   device: /dev/sr0\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("E: ACME OTHER, loads by tray, reads at up to 8x\n   says nothing of what it can do\n"
                      "   read offset: none remembered\n"),
            std::string::npos)
      << text;
  const auto json = nlohmann::json::parse(DrivesJson(drives));
  EXPECT_EQ(json["drives"][0]["offset"], 667);
  EXPECT_EQ(json["drives"][0]["capabilities"], nlohmann::json({"ReadsCDR", "SupportsC2Pointers"}));
  EXPECT_TRUE(json["drives"][1]["offset"].is_null());
  EXPECT_EQ(json["drives"][1]["device"], "virtual:sample");
}

}  // namespace
}  // namespace pelorin::cli
