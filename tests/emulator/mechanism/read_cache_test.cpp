// The drive's audio cache: re-reads it holds come back as the media read took them, bad
// samples and shifts included, until a read elsewhere or a forced media read replaces them.
#include <gtest/gtest.h>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// Reads frames again through a drive with a 100-frame cache and checks both the bytes and the
// log's note of whether the cache served them. A media read fills the cache from its first frame
// and reads ahead, and later reads that lie wholly inside are answered from it. Unstable frames
// and one-time jitter make a media read differ from a cached one. Each test depends on what its
// earlier reads left in the cache, so their order matters.
constexpr std::uint16_t kCache = 100;

DriveProfile Caching() {
  DriveProfile profile;
  profile.cacheFrames = kCache;
  return profile;
}

// Forces a media read even when the cache holds the frames. As a READ(10), it needs the 2352-byte
// block length selected before it can deliver audio.
std::vector<std::uint8_t> Read10Fua(std::int32_t lba, std::uint16_t frames) {
  std::vector<std::uint8_t> cdb = Read10Block(lba, frames);
  cdb[1] |= 0x08;  // FUA
  return cdb;
}

// Looks at the newest log entry, so it must be called before another command is sent and after at
// least one has been.
bool LastReadFromCache(const VirtualDrive& drive) { return drive.Log().Entries().back().servedFromCache; }

struct FlushCase {
  const char* name;
  std::vector<std::uint8_t> between;  // sent between the first read and the re-read
  // Kept apart from reReadAsFirst because a forced media read refills the cache: the re-read is
  // then served from it, but with other bytes than the first read had.
  bool reReadFromCache;
  bool reReadAsFirst;  // the re-read returns the first read's bytes
};

class EmulatorReadCache : public ::testing::TestWithParam<FlushCase> {};

// Frames 500-519 read differently on every media read; the cache hides that until it is flushed.
TEST_P(EmulatorReadCache, ServesTheFirstReadsDamageUntilFlushed) {
  const FlushCase& c = GetParam();
  const auto disc = MixedDisc();
  FaultPlan faults;
  faults.unstable.push_back({.firstFrame = 500, .endFrame = 520, .seed = 3, .samplesPerFrame = 40});
  VirtualDrive drive(disc, Caching(), faults);
  ASSERT_TRUE(SelectBlockLength(drive, 2352).Good());
  const auto block = ReadCdBlock(500, 10, 0x10);

  const Answer first = Send(drive, block, 10 * 2352);
  ASSERT_TRUE(first.Good());
  EXPECT_FALSE(LastReadFromCache(drive));
  EXPECT_FALSE(first.data == StreamBytes(*disc, 500 * 2352, 10 * 2352));
  const Answer again = Send(drive, block, 10 * 2352);
  EXPECT_TRUE(LastReadFromCache(drive));
  EXPECT_TRUE(again.data == first.data);

  // The overlapping case asks for 20 frames and this buffer holds 10; the status is good all the
  // same.
  const Answer between = Send(drive, c.between, 10 * 2352);
  ASSERT_TRUE(between.Good()) << FormatSense(between.sense);
  const Answer reRead = Send(drive, block, 10 * 2352);
  ASSERT_TRUE(reRead.Good());
  EXPECT_EQ(LastReadFromCache(drive), c.reReadFromCache);
  EXPECT_EQ(reRead.data == first.data, c.reReadAsFirst);
  EXPECT_FALSE(reRead.data == StreamBytes(*disc, 500 * 2352, 10 * 2352));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorReadCache,
    ::testing::Values(FlushCase{"read_10_from_the_cache", Read10Block(500, 10), true, true},
                      FlushCase{"read_inside_the_read_ahead", ReadCdBlock(560, 10, 0x10), true, true},
                      FlushCase{"far_read", ReadCdBlock(1500, 1, 0x10), false, false},
                      FlushCase{"overlapping_read_past_the_cache", ReadCdBlock(590, 20, 0x10), false, false},
                      FlushCase{"forced_media_read", Read10Fua(500, 10), true, false}),
    [](const ::testing::TestParamInfo<FlushCase>& param) { return std::string(param.param.name); });

TEST(EmulatorReadCache, ReadsAheadUntilItIsFullOrMeetsAFrameItCannotRead) {
  const auto disc = DiscImage::Synthetic({.tracks = {{.frames = 3000}}});
  FaultPlan faults;
  faults.readErrors.push_back({.firstFrame = 60, .endFrame = 61});
  VirtualDrive drive(disc, Caching(), faults);
  struct Case {
    std::int32_t lba;
    std::uint32_t frames;
    bool fromCache;
    bool good;
  };
  // The first read caches 0 to 59 and stops at the bad frame, so 50 to 59 are served but 55 to 64
  // go to the media and fail. From 2950 the read-ahead ends with the disc at 2999. From 2000 it
  // fills all 100 frames, so 2099 is a hit and 2100 a miss.
  for (const Case& c : {Case{0, 10, false, true}, Case{50, 10, true, true}, Case{55, 10, false, false},
                        Case{2950, 10, false, true}, Case{2990, 10, true, true}, Case{2000, 10, false, true},
                        Case{2099, 1, true, true}, Case{2100, 1, false, true}}) {
    const Answer answer = Send(drive, ReadCdBlock(c.lba, c.frames, 0x10), c.frames * 2352);
    EXPECT_EQ(answer.Good(), c.good) << "read from " << c.lba;
    EXPECT_EQ(LastReadFromCache(drive), c.fromCache) << "read from " << c.lba;
  }
}

TEST(EmulatorReadCache, KeepsTheShiftItWasReadWith) {
  const auto disc = MixedDisc();
  FaultPlan faults;
  faults.jitter.push_back({.firstFrame = 100, .endFrame = 101, .shiftBytes = 8, .reads = 1});
  VirtualDrive drive(disc, Caching(), faults);
  const auto shifted = StreamBytes(*disc, 100 * 2352 + 8, 4 * 2352);
  EXPECT_TRUE(Send(drive, ReadCdBlock(100, 4, 0x10), 4 * 2352).data == shifted);
  EXPECT_TRUE(Send(drive, ReadCdBlock(100, 4, 0x10), 4 * 2352).data == shifted);
  // Frame 102 lies outside the jitter range, yet it comes back shifted because the cached bytes
  // were read that way.
  EXPECT_TRUE(Send(drive, ReadCdBlock(102, 2, 0x10), 2 * 2352).data == StreamBytes(*disc, 102 * 2352 + 8, 2 * 2352));
  // This read replaces the cache. The single shift is already spent, so the media read that
  // follows returns the frames in place.
  ASSERT_TRUE(Send(drive, ReadCdBlock(1500, 1, 0x10), 2352).Good());
  EXPECT_TRUE(Send(drive, ReadCdBlock(100, 4, 0x10), 4 * 2352).data == StreamBytes(*disc, 100 * 2352, 4 * 2352));
}

}  // namespace
}  // namespace pelorin::emulator::testing
