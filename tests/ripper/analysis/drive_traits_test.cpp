// The file of what drive analyze found: what it keeps, where it lives beside the offsets, and the
// lines it will not take.
#include "ripper/analysis/drive_traits.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

using Cache = DriveTraits::Cache;
using Edge = DriveTraits::Edge;
using C2 = DriveTraits::C2;

TEST(RipperDriveTraitsTest, EveryFindingComesBackAsItWasSavedBesideTheOffsets) {
  testing::TempDir dir;
  // Puts the file under the temporary directory, so the user's own is not touched; it has to be
  // set before DriveTraitsFile is asked.
  const testing::ScopedEnv config("XDG_CONFIG_HOME", dir.Path().string());
  ASSERT_EQ(DriveTraitsFile(), dir.Path() / "pelorin" / "drive-analysis.conf");
  RememberedTraits traits;
  // The frame count goes with Keeps: the two fields share one key in the file, written as
  // cache=987.
  const DriveTraits analysed{.cache = Cache::Keeps, .cacheFrames = 987, .leadIn = Edge::Overreads,
                             .leadOut = Edge::Unknown, .c2 = C2::Accurate};
  const DriveTraits plain{.cache = Cache::None, .cacheFrames = 0, .leadIn = Edge::Unknown, .leadOut = Edge::Refuses,
                          .c2 = C2::Wrong};
  traits.Remember({"PELORIN", "VIRTUAL CD-ROM"}, analysed);
  // A quote inside a name has to survive although quotes delimit the names in the file, and the
  // tab has to come back unchanged.
  traits.Remember({"A \"quoted\" vendor", "tab\there"}, plain);
  traits.Remember({"X", "no C2"}, {.c2 = C2::Absent});
  // The test makes no pelorin directory itself, so saving has to create it.
  ASSERT_TRUE(SaveDriveTraits(*DriveTraitsFile(), traits).Ok());
  const auto loaded = LoadDriveTraits(*DriveTraitsFile());
  ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  EXPECT_EQ(loaded->Find({"PELORIN", "VIRTUAL CD-ROM"}), analysed);
  EXPECT_EQ(loaded->Find({"A \"quoted\" vendor", "tab\there"}), plain);
  EXPECT_EQ(loaded->Find({"X", "no C2"}), (DriveTraits{.c2 = C2::Absent}));
  // Vendor and product both have to match; the vendor alone finds nothing.
  EXPECT_FALSE(loaded->Find({"PELORIN", "OTHER"}).has_value());
  EXPECT_NE(loaded->Text().find(R"("PELORIN" "VIRTUAL CD-ROM" cache=987 lead-in=yes lead-out=unknown c2=accurate)"),
            std::string::npos)
      << loaded->Text();
  // A file that is not there holds nothing.
  EXPECT_TRUE(LoadDriveTraits(dir.Path() / "none.conf").Ok());
}

TEST(RipperDriveTraitsTest, ALineItCannotReadIsNamedWithItsReason) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"\"V\" \"P\" cache=lots\n", "line 1: cache is none, unknown or a count of frames"},
      {"# comment\n\n\"V\" \"P\" c2=maybe\n", "line 3: unknown value 'maybe' of c2"},
      {"\"V\" \"P\" speed=48\n", "line 1: unknown key 'speed'"},
      {"\"V\" \"P\" cache\n", "line 1: expected key=value, found 'cache'"},
      {"\"V\" P cache=none\n", "line 1: expected a quoted text"},
      {"\"V\" \"P\" cache=1234567\n", "line 1: cache is none, unknown or a count of frames"},
      {"\"V\" \"P\" cache=200000\n", "line 1: cache of 200000 frames is more than any drive holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto traits = RememberedTraits::FromText(c.text);
    ASSERT_FALSE(traits.Ok());
    EXPECT_EQ(traits.Error(), c.error);
  }
  // A carriage return before the newline is accepted, and keys left out keep their defaults.
  const auto partial = RememberedTraits::FromText("\"V\" \"P\" lead-out=no\r\n");
  ASSERT_TRUE(partial.Ok()) << partial.Error();
  EXPECT_EQ(partial->Find({"V", "P"}), (DriveTraits{.leadOut = Edge::Refuses}));
}

}  // namespace
}  // namespace pelorin::ripper
