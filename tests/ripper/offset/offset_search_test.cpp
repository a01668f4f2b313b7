// The offset search on virtual drives of known offsets, against database entries the test takes
// from the disc image itself: it names the drive's offset, reading each frame of a few tracks
// once.
#include "ripper/offset/offset_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "control/control_rig.h"
#include "drive/byte_order.h"
#include "ripper/accuraterip/accurate_rip_checksums.h"

namespace pelorin::ripper {
namespace {

constexpr std::int32_t kFrameBytes = 2352;

// Five tracks of 8 to 20 seconds.
std::shared_ptr<const emulator::DiscImage> FiveTrackDisc() {
  emulator::SyntheticLayout layout;
  layout.tracks = {{.frames = 900}, {.frames = 1500}, {.frames = 600}, {.frames = 1200}, {.frames = 750}};
  layout.seed = 21;
  return emulator::DiscImage::Synthetic(layout);
}

// What submitters with a correctly corrected drive got: the checksums of the image's own
// tracks, v1 in one chunk and v2 in another, as the database keeps both.
AccurateRipResponse ResponseFor(const emulator::DiscImage& disc, std::uint8_t v1Confidence, std::uint8_t v2Confidence) {
  AccurateRipPressing v1;
  AccurateRipPressing v2;
  const auto& tracks = disc.Tracks();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::int32_t end = i + 1 < tracks.size() ? tracks[i + 1].start : disc.LeadOut();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - tracks[i].start) * kFrameBytes);
    EXPECT_TRUE(disc.ReadStream(std::int64_t{tracks[i].start} * kFrameBytes, bytes.data(), bytes.size()));
    AccurateRip sums(static_cast<std::uint32_t>(bytes.size() / 4), i == 0, i + 1 == tracks.size());
    sums.Add(bytes);
    v1.tracks.push_back({v1Confidence, sums.V1(), 0});
    v2.tracks.push_back({v2Confidence, sums.V2(), 0});
  }
  AccurateRipResponse response;
  response.pressings = {v1, v2};
  return response;
}

std::vector<std::int32_t> AudioReadFrames(const emulator::VirtualDrive& drive) {
  std::vector<std::int32_t> frames;
  for (const auto& entry : drive.Log().Entries()) {
    if (entry.Opcode() != 0xBE) continue;
    const auto first = static_cast<std::int32_t>(ReadBigEndian32(&entry.cdb[2]));
    const std::int32_t count = entry.cdb[6] << 16 | entry.cdb[7] << 8 | entry.cdb[8];
    for (std::int32_t f = first; f < first + count; ++f) frames.push_back(f);
  }
  return frames;
}

TEST(RipperOffsetSearchTest, TheDrivesOffsetIsNamedFromOneReadOfThreeTracks) {
  const auto disc = FiveTrackDisc();
  const AccurateRipResponse response = ResponseFor(*disc, 9, 4);
  for (const std::int32_t offset : {667, -1164, 6, 0}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    emulator::DriveProfile profile;
    profile.readOffsetSamples = offset;
    auto drive = std::make_shared<emulator::VirtualDrive>(disc, profile);
    testing::ControlRig rig{{{'D', drive}}};
    ASSERT_TRUE(rig.Control().OpenDrive(0));
    const auto layout = ReadDiscLayout(rig.Control());
    ASSERT_TRUE(layout.has_value());
    // The drive chooses its read command with a read of its own, before the search.
    ASSERT_TRUE(rig.Control().OpenedDrive()->PrepareAudioRead());
    drive->Log().Clear();
    const auto result = SearchDriveOffset(*rig.Control().OpenedDrive(), *layout, response, 5880);
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_EQ(result->tracks, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(result->tracksNeeded, 2);
    ASSERT_FALSE(result->agreed.empty());
    EXPECT_EQ(result->agreed.front(), (AgreedOffset{offset, {2, 3, 4}, 13}));
    EXPECT_EQ(result->agreed.size(), 1u);

    // Tracks 2 to 4, frames 900 to 4200, and ten frames either side, each frame asked for once
    // and in order, in 123 reads of 27 frames (the last of 26).
    std::vector<std::int32_t> expected(4210 - 890);
    std::iota(expected.begin(), expected.end(), 890);
    EXPECT_EQ(AudioReadFrames(*drive), expected);
    EXPECT_EQ(result->reads, 123);
  }
}

TEST(RipperOffsetSearchTest, TracksWithSubmissionsAreSearchedInsideTheDiscFirst) {
  const auto disc = FiveTrackDisc();
  DiscLayout layout;
  for (int n = 1; n <= 5; ++n) layout.tracks.push_back({.number = n, .start = n * 1000, .length = 1000});
  layout.leadOut = 6000;
  AccurateRipResponse response = ResponseFor(*disc, 1, 0);
  EXPECT_EQ(TracksForOffsetSearch(layout, response, 3), (std::vector<int>{2, 3, 4}));
  response.pressings[0].tracks[2].confidence = 0;  // nobody submitted track 3
  EXPECT_EQ(TracksForOffsetSearch(layout, response, 3), (std::vector<int>{2, 4, 1}));
  EXPECT_EQ(TracksForOffsetSearch(layout, response, 5), (std::vector<int>{2, 4, 1, 5}));
  response.pressings.clear();
  EXPECT_TRUE(TracksForOffsetSearch(layout, response, 3).empty());
}

}  // namespace
}  // namespace pelorin::ripper
