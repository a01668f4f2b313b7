// The launcher's line, environment and program search.
#include "vdrive/launch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelorin::vdrive {
namespace {

TEST(LaunchArguments, TheProgramsArgumentsAreItsOwn) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: parses
    std::vector<std::string> program;
  };
  const Case cases[] = {
      {{"--image", "d.json", "--", "cd-paranoia", "-d", "/dev/sr0", "-B"}, "", {"cd-paranoia", "-d", "/dev/sr0", "-B"}},
      {{"--virtual", "cdrdao", "read-toc", "--image", "x"}, "", {"cdrdao", "read-toc", "--image", "x"}},
      {{"--image", "d.json"}, "no program to run", {}},
      {{"cd-paranoia"}, "choose the drive with one of --image and --virtual", {}},
      {{"--virtual", "--image", "d.json", "p"}, "choose the drive with one of --image and --virtual", {}},
      {{"--virtual", "--node", "sr0", "p"}, "--node needs an absolute path", {}},
      {{"--virtual", "--report"}, "--report needs a value", {}},
      {{"--virtual", "-d", "p"}, "unknown option '-d' (the program's own options follow its name)", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto request = ParseLaunchArguments(c.args, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(request.has_value(), c.error.empty());
    if (request) {
      EXPECT_EQ(request->program, c.program);
    }
  }
}

TEST(LaunchEnvironment, OursComeFirstAndPathsAreAbsolute) {
  LaunchRequest request;
  request.image = "discs/d.json";
  request.node = "/dev/sr1";
  request.report = "drive.jsonl";
  request.countingClock = true;
  const auto environment = LaunchEnvironment(
      request, "/opt/pelorin/lib/pelorin/libpelorin_vdrive.so",
      {"HOME=/root", "LD_PRELOAD=/usr/lib/theirs.so", "PELORIN_VDRIVE_NODE=/dev/old", "PATH=/usr/bin"});
  const auto has = [&](const std::string& entry) {
    return std::find(environment.begin(), environment.end(), entry) != environment.end();
  };
  EXPECT_TRUE(has("HOME=/root"));
  EXPECT_TRUE(has("PATH=/usr/bin"));
  EXPECT_TRUE(has("LD_PRELOAD=/opt/pelorin/lib/pelorin/libpelorin_vdrive.so:/usr/lib/theirs.so"));
  EXPECT_TRUE(has("PELORIN_VDRIVE_NODE=/dev/sr1"));
  EXPECT_FALSE(has("PELORIN_VDRIVE_NODE=/dev/old"));
  EXPECT_TRUE(has("PELORIN_VDRIVE_CLOCK=count"));
  const auto image = std::find_if(environment.begin(), environment.end(),
                                  [](const std::string& e) { return e.rfind("PELORIN_VDRIVE_IMAGE=/", 0) == 0; });
  ASSERT_NE(image, environment.end());
  EXPECT_TRUE(image->ends_with("/discs/d.json"));
}

TEST(LaunchProgram, OnlyAbsoluteFoldersOfPathAreSearched) {
  std::string error;
  EXPECT_EQ(FindProgram("sh", ".::/nowhere:/bin", error), "/bin/sh");
  EXPECT_EQ(FindProgram("./tool", "/bin", error), "./tool");
  EXPECT_EQ(FindProgram("sh", ".:bin", error), "");
  EXPECT_EQ(error, "sh: not found in PATH");
}

}  // namespace
}  // namespace pelorin::vdrive
