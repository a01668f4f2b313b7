// `pelorin drive analyze` on virtual drives that keep time: with and without a cache, with
// accurate, wrong, silent and no C2 pointers, with and without overreading; what it finds is
// remembered for the model, and a later rip of a drive found to keep no audio sends no reads to
// push a cache out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

// A disc whose every frame reads a little differently each time, in a drive of offset +667
// (remembered for its model) that takes the time a 12x drive takes, so that a cache shows, however
// busy the machine that runs the test and however slow the build under test.
std::string Description(std::uint16_t cacheFrames, const char* c2, bool overreads) {
  const std::string capabilities = std::string(R"(["read_cdr", "cdda_commands", "accurate_cdda", "lock", "eject")") +
                                   (c2 == nullptr ? "]" : R"(, "c2_pointers"])");
  return R"({"disc": {"tracks": [{"frames": 4000}, {"frames": 3000}], "seed": 3},
 "profile": {"simulated_read_speed": 12, "seek_settle_ms": 1, "full_stroke_seek_ms": 60, "command_overhead_us": 300,
  "read_offset_samples": 667, "capabilities": )" +
         capabilities + R"(, "c2": ")" + (c2 == nullptr ? "accurate" : c2) + R"(", "cache_frames": )" +
         std::to_string(cacheFrames) + R"(, "overreads": )" + (overreads ? "true" : "false") + R"(},
 "faults": {"unstable": [{"first_frame": 0, "end_frame": 7000, "samples_per_frame": 4}]}})";
}

TEST(CliDriveAnalyzeProcessTest, FindsTheCacheTheEdgesAndTheC2PointersAndRemembersThem) {
  struct Case {
    const char* name;
    std::uint16_t cacheFrames;
    const char* c2;  // the pointers' quality; null: the drive has none
    bool overreads;
    const char* cache;
    const char* c2Finding;
    const char* leadIn;
  } const cases[] = {
      {"a cache, accurate C2, overreads", 1024, "accurate", true, "keeps", "accurate", "yes"},
      {"no cache, wrong C2, no overread", 0, "wrong", false, "none", "wrong", "no"},
      {"a cache, C2 that never flags", 600, "none", false, "keeps", "wrong", "no"},
      {"no cache, no C2", 0, nullptr, true, "none", "absent", "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "config" / "pelorin");
    WriteText(dir.Path() / "config" / "pelorin" / "drives.conf", "\"PELORIN\" \"VIRTUAL CD-ROM\" +667\n");
    WriteText(dir.Path() / "drive.json", Description(c.cacheFrames, c.c2, c.overreads));
    const std::vector<std::string> env{"XDG_CONFIG_HOME=" + dir.File("config")};
    const ProcessResult run = RunPelorin({"drive", "analyze", "--image", dir.File("drive.json"), "--json"}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    const json found = json::parse(run.out);
    EXPECT_EQ(found["cache"]["finding"], c.cache) << found.dump();
    if (c.cacheFrames > 0) {
      // Read in chunks of 64 frames after the first 27, so it is seen to within a chunk.
      EXPECT_GT(found["cache"]["frames"].get<int>(), c.cacheFrames - 64 - 27) << found.dump();
      EXPECT_LE(found["cache"]["frames"].get<int>(), c.cacheFrames) << found.dump();
    }
    EXPECT_EQ(found["c2"]["finding"], c.c2Finding) << found.dump();
    // An offset of +667 reaches before the disc's first frame, never past its last.
    EXPECT_EQ(found["lead_in"], c.leadIn);
    EXPECT_EQ(found["lead_out"], "unknown");
    const std::string remembered = ReadText(dir.Path() / "config" / "pelorin" / "drive-analysis.conf");
    EXPECT_NE(remembered.find(std::string("\"PELORIN\" \"VIRTUAL CD-ROM\" cache=") +
                              (c.cacheFrames > 0 ? std::to_string(found["cache"]["frames"].get<int>()) : "none") +
                              " lead-in=" + c.leadIn + " lead-out=unknown c2=" + c.c2Finding + "\n"),
              std::string::npos)
        << remembered;

    // A later rip of the model believes it: no flush for a drive that keeps no audio.
    WriteText(dir.Path() / "clean.json", R"({"disc": {"tracks": [{"frames": 900}], "seed": 4}})");
    const ProcessResult rip =
        RunPelorin({"rip", "--image", dir.File("clean.json"), "--offline", "--out", dir.File("out"), "--json"}, env);
    ASSERT_EQ(rip.status, 0) << rip.err;
    const json setup = json::parse(rip.out.substr(rip.out.rfind("{\"summary\"")))["summary"]["setup"];
    EXPECT_EQ(setup["cache"].get<std::string>().rfind(c.cacheFrames == 0 ? "none to keep out" : "kept out", 0), 0u)
        << setup.dump();
  }
}

}  // namespace
}  // namespace pelorin::testing
