// The drive's read offset: every audio read lands that many samples away from where it was
// asked to, and a drive that cannot overread refuses what the offset takes off the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// Checks where audio reads land when the profile gives the drive a read offset. WithOffset sets
// the offset, says whether the drive may overread and adds the D8 command, for which VendorD8Block
// builds the blocks. A positive offset moves the start of the reply back by four bytes a sample, a
// negative one moves it forward. One suite reads well inside a mixed disc through several
// commands; the other reads two frames at a time near the edges of a 3000-frame disc, where the
// shifted range may leave it.
DriveProfile WithOffset(std::int32_t samples, bool overreads) {
  DriveProfile profile;
  profile.readOffsetSamples = samples;
  profile.overreads = overreads;
  profile.readCommands.set(ReadCommandBit(ReadCommand::VendorD8));
  return profile;
}

// The address goes high byte first into bytes 2 to 5, so 3000, 0x0BB8, puts 0x0B and 0xB8 in bytes
// 4 and 5. Only the low 16 bits of the frame count are sent, so it must not exceed 65535.
std::vector<std::uint8_t> VendorD8Block(std::int32_t lba, std::uint32_t frames) {
  const auto address = static_cast<std::uint32_t>(lba);
  return {0xD8, 0, static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), 0, 0,
          static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames), 0, 0};
}

class EmulatorReadOffset : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(EmulatorReadOffset, ShiftsEveryAudioReadByExactlyThatManySamples) {
  // A drive of offset N delivers its data N samples early.
  const std::int32_t offsetBytes = -GetParam() * 4;
  const auto disc = MixedDisc();
  FaultPlan faults;
  faults.jitter.push_back({.firstFrame = 900, .endFrame = 901, .shiftBytes = -8});
  VirtualDrive drive(disc, WithOffset(GetParam(), false), faults);
  ASSERT_TRUE(SelectBlockLength(drive, 2352).Good());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> cdb;
    std::int64_t expectedStart;
    std::uint32_t frames;
  };
  // The drive cannot overread, so the audio cases stay clear of the disc's edges. Jitter adds to
  // the offset: at 667 the read from 900 starts 2668 + 8 = 2676 bytes early. The data frame must
  // come back without any shift.
  for (const Case& c : {Case{"read_cd", ReadCdBlock(10, 3, 0x10), 10 * 2352LL + offsetBytes, 3},
                        Case{"into_a_pregap", ReadCdBlock(1995, 10, 0xF8), 1995 * 2352LL + offsetBytes, 10},
                        Case{"read_10", Read10Block(700, 26), 700 * 2352LL + offsetBytes, 26},
                        Case{"vendor_d8", VendorD8Block(3000, 5), 3000 * 2352LL + offsetBytes, 5},
                        Case{"jitter_on_top", ReadCdBlock(900, 2, 0x10), 900 * 2352LL + offsetBytes - 8, 2},
                        Case{"data_frame_unmoved", ReadCdBlock(3700, 1, 0xF8), 3700 * 2352LL, 1}}) {
    const Answer answer = Send(drive, c.cdb, c.frames * 2352);
    ASSERT_TRUE(answer.Good()) << c.name << ": " << FormatSense(answer.sense);
    EXPECT_TRUE(answer.data == StreamBytes(*disc, c.expectedStart, c.frames * 2352)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, EmulatorReadOffset, ::testing::Values(667, -1164),
                         [](const ::testing::TestParamInfo<std::int32_t>& param) {
                           // Test names may hold only letters, digits and underscores, so the sign
                           // becomes a word: late_667 and early_1164.
                           return (param.param > 0 ? "late_" : "early_") + std::to_string(std::abs(param.param));
                         });

// An audio disc of 3000 frames: its lead-out is stream byte 3000 * 2352.
struct EdgeCase {
  const char* name;
  std::int32_t offset;
  bool overreads;
  std::int32_t lba;
  bool good;
};

class EmulatorOverread : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EmulatorOverread, ReadsSilenceOffTheDiscOrRefusesTheRead) {
  const EdgeCase& c = GetParam();
  const auto disc = DiscImage::Synthetic({.tracks = {{.frames = 3000}}});
  VirtualDrive drive(disc, WithOffset(c.offset, c.overreads));
  const Answer answer = Send(drive, ReadCdBlock(c.lba, 2, 0x10), 2 * 2352, 0xEE);
  if (!c.good) {
    // The bytes below are picked out by index, so the length is settled first. 18 bytes is the
    // usual fixed-format sense.
    ASSERT_EQ(answer.senseBytes.size(), 18u);
    EXPECT_EQ(answer.senseBytes[2], 0x05);  // ILLEGAL REQUEST
    EXPECT_EQ(answer.senseBytes[12], 0x21);  // LOGICAL BLOCK ADDRESS OUT OF RANGE
    EXPECT_EQ(answer.senseBytes[13], 0x00);
    EXPECT_EQ(answer.transferred, 0u);
    return;
  }
  ASSERT_TRUE(answer.Good()) << FormatSense(answer.sense);
  // The stream holds zeros before its first byte and from the lead-out on: the silence a drive
  // reads off the disc's edges.
  const std::int64_t start = c.lba * 2352LL - c.offset * 4;
  EXPECT_TRUE(answer.data == StreamBytes(*disc, start, 2 * 2352));
  // Counts the bytes that lie off the disc; zero or less means none. Frame 0 at 1164 starts at
  // -4656, so the first 4656 of 4704 bytes are silent. Frame 2998 at -667 ends 2668 bytes past the
  // lead-out, so the last 2668 are. The count must not exceed the reply, which limits a case at
  // frame 0 to an offset of 1176 samples.
  const auto silent =
      static_cast<std::ptrdiff_t>(start < 0 ? -start : (c.lba + 2) * 2352LL - c.offset * 4 - 3000 * 2352LL);
  if (silent > 0) {
    const auto from = start < 0 ? answer.data.begin() : answer.data.end() - silent;
    EXPECT_TRUE(std::all_of(from, from + silent, [](std::uint8_t b) { return b == 0; }));
  }
}

// 1164 samples are 4656 bytes, just under two frames, so reads from 0 and 1 leave the disc while
// one from 2 starts at byte 48. 667 samples are 2668 bytes, just over one frame: a read from 2997
// ends 316 bytes past the lead-out, and one from 2996 stops 2036 bytes short of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorOverread,
    ::testing::Values(EdgeCase{"early_drive_at_frame_0", 1164, false, 0, false},
                      EdgeCase{"early_drive_from_frame_1", 1164, false, 1, false},
                      EdgeCase{"early_drive_clear_of_the_start", 1164, false, 2, true},
                      EdgeCase{"early_drive_overreading", 1164, true, 0, true},
                      EdgeCase{"early_drive_at_the_lead_out", 1164, false, 2998, true},
                      EdgeCase{"late_drive_at_the_lead_out", -667, false, 2998, false},
                      EdgeCase{"late_drive_a_frame_short_of_it", -667, false, 2997, false},
                      EdgeCase{"late_drive_clear_of_it", -667, false, 2996, true},
                      EdgeCase{"late_drive_overreading", -667, true, 2998, true},
                      EdgeCase{"late_drive_at_frame_0", -667, false, 0, true}),
    [](const ::testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pelorin::emulator::testing
