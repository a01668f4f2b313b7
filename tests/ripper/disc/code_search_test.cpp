// The catalogue number and ISRCs looked for on a disc whose encoder put them at phases of its
// own, not the virtual drive's: each track's code is found wherever it stands, a phase seen once
// is tried first on the next track, a hundred clean frames without a code show it absent, and
// damage that could hide one is said.
#include <gtest/gtest.h>

#include <set>

#include "ripper/disc/code_search.h"

namespace pelorin::ripper {
namespace {

// Tracks of 1000 frames from frame 0; track 1 carries its ISRC where (frame + 150) % 100 is 40,
// track 2 at 40 too, track 3 at 90, track 4 none; the catalogue at 10.
struct Disc {
  std::set<std::int32_t> damaged;
  int reads = 0;
  std::optional<QFrame> operator()(std::int32_t frame) {
    ++reads;
    if (damaged.count(frame) != 0) return std::nullopt;
    const int track = frame / 1000 + 1;
    const int phase = (frame + 150) % 100;
    const int isrcPhase = track == 3 ? 90 : 40;
    QFrame q;
    if (phase == 10) {
      q.adr = 2;
      q.catalog = "4006381333931";
    } else if (track != 4 && phase == isrcPhase && frame % 1000 != 0) {
      q.adr = 3;
      q.isrc = "ISRC0000000" + std::to_string(track);
    } else {
      q.adr = 1;
      q.track = track;
      q.index = 1;
    }
    return q;
  }
};

TEST(RipperCodeSearchTest, FindsCodesAtTheDiscsOwnPhaseAndProvesThemAbsent) {
  Disc disc;
  const QReader read = [&disc](std::int32_t frame) { return disc(frame); };
  std::vector<std::pair<std::int32_t, std::int32_t>> prefetched;
  CodeSearch search(read, [&](std::int32_t first, std::int32_t end) { prefetched.emplace_back(first, end); });

  const CodeLook catalog = search.Find(2, 0, 1000);
  ASSERT_TRUE(catalog.frame);
  EXPECT_EQ(catalog.frame->catalog, "4006381333931");
  const CodeLook first = search.Find(3, 0, 1000);
  ASSERT_TRUE(first.frame);
  EXPECT_EQ(first.frame->isrc, "ISRC00000001");
  EXPECT_EQ(prefetched.front(), std::make_pair(0, 101));

  // Track 2 at the phase track 1 showed: one read.
  disc.reads = 0;
  const CodeLook second = search.Find(3, 1000, 2000);
  ASSERT_TRUE(second.frame);
  EXPECT_EQ(second.frame->isrc, "ISRC00000002");
  EXPECT_EQ(disc.reads, 1);

  // Track 3 elsewhere: the phase is missed, and the frames read in a row find it.
  const CodeLook third = search.Find(3, 2000, 3000);
  ASSERT_TRUE(third.frame);
  EXPECT_EQ(third.frame->isrc, "ISRC00000003");

  // Track 4 has none: a hundred clean frames after its INDEX 01 say so.
  disc.reads = 0;
  const CodeLook fourth = search.Find(3, 3000, 4000);
  EXPECT_FALSE(fourth.frame);
  EXPECT_TRUE(fourth.answered);
  EXPECT_LE(disc.reads, 102);

  // Damage every fiftieth frame leaves no hundred in a row: nothing proven either way.
  for (std::int32_t at = 3000; at < 4000; at += 50) disc.damaged.insert(at);
  disc.reads = 0;
  CodeSearch again(read, [](std::int32_t, std::int32_t) {});
  const CodeLook hidden = again.Find(3, 3000, 4000);
  EXPECT_FALSE(hidden.frame);
  EXPECT_FALSE(hidden.answered);
  EXPECT_LE(disc.reads, 400);
}

}  // namespace
}  // namespace pelorin::ripper
