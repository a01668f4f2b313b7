// PLAY AUDIO, PAUSE/RESUME and READ SUB-CHANNEL on a clock the test moves by hand.
#include <gtest/gtest.h>

#include "emulator/drive_fixture.h"
#include "emulator/mechanism/clock.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Plays audio on a virtual drive and checks the position it reports, with time moving only when a
// test calls Advance. A test sends the bytes built by Play, advances the clock it shares with the
// drive, then reads the result, either through CurrentPosition, which unpacks the reply into a
// Position with Be32, or as raw MSF bytes. One second is 75 frames. Reading the position is not
// passive: a finished play is reported as completed once, so the number and order of reads matter.
struct Position {
  std::uint8_t audioStatus;
  std::uint8_t track;
  std::uint8_t index;
  std::int32_t absolute;
  std::int32_t relative;
};

// The first byte is widened to unsigned before its shift, since 24 places could push a set top bit
// into the sign of an int. The final cast brings back negative values: FF FF FF E7 becomes -25,
// which a pregap position needs.
std::int32_t Be32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 |
                                   bytes[at + 2] << 8 | bytes[at + 3]);
}

// Asks for format 1 in LBA form; the 16 bytes are a 4-byte header and the 12 it announces. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
Position CurrentPosition(VirtualDrive& drive) {
  const Answer answer = Send(drive, {0x42, 0x00, 0x40, 0x01, 0, 0, 0, 0x00, 0x10, 0}, 16);
  EXPECT_TRUE(answer.Good());
  EXPECT_EQ(answer.transferred, 16u);
  EXPECT_EQ(answer.data[3], 12);  // sub-channel data length
  return {answer.data[1], answer.data[6], answer.data[7], Be32(answer.data, 8), Be32(answer.data, 12)};
}

std::vector<std::uint8_t> Play(std::int32_t start, std::uint32_t frames) {
  const auto s = static_cast<std::uint32_t>(start);
  return {0xA5, 0, static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16), static_cast<std::uint8_t>(s >> 8),
          static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(frames >> 24), static_cast<std::uint8_t>(frames >> 16),
          static_cast<std::uint8_t>(frames >> 8), static_cast<std::uint8_t>(frames), 0, 0};
}

const std::vector<std::uint8_t> kPause = {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x00, 0};
const std::vector<std::uint8_t> kResume = {0x4B, 0, 0, 0, 0, 0, 0, 0, 0x01, 0};

TEST(EmulatorAudioPlay, PositionAdvancesWithTheClockThroughPauseAndResume) {
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(MixedDisc(), {}, {}, clock);
  EXPECT_EQ(CurrentPosition(drive).audioStatus, 0x15);

  ASSERT_TRUE(Send(drive, Play(1900, 400)).Good());
  clock->Advance(seconds(1));
  Position now = CurrentPosition(drive);
  EXPECT_EQ(now.audioStatus, 0x11);
  EXPECT_EQ(now.absolute, 1975);
  EXPECT_EQ(now.track, 1);

  clock->Advance(seconds(2));  // 2125: in the pregap of track 2
  now = CurrentPosition(drive);
  EXPECT_EQ(now.track, 2);
  EXPECT_EQ(now.index, 0);
  EXPECT_EQ(now.relative, -25);

  ASSERT_TRUE(Send(drive, kPause).Good());
  clock->Advance(seconds(10));
  now = CurrentPosition(drive);
  EXPECT_EQ(now.audioStatus, 0x12);
  EXPECT_EQ(now.absolute, 2125);

  ASSERT_TRUE(Send(drive, kResume).Good());
  clock->Advance(milliseconds(400));  // 30 frames
  now = CurrentPosition(drive);
  EXPECT_EQ(now.audioStatus, 0x11);
  EXPECT_EQ(now.absolute, 2155);
  EXPECT_EQ(now.index, 1);
  EXPECT_EQ(now.relative, 5);

  // Five seconds are 375 frames, but the play ends at 1900 + 400 = 2300, so the position stops
  // there.
  clock->Advance(seconds(5));
  now = CurrentPosition(drive);
  EXPECT_EQ(now.audioStatus, 0x13);  // completed, reported once
  EXPECT_EQ(now.absolute, 2300);
  EXPECT_EQ(CurrentPosition(drive).audioStatus, 0x15);
  EXPECT_EQ(FormatSense(Send(drive, kResume).sense), "05/2C/00");
}

TEST(EmulatorAudioPlay, StopEjectAndReadsEndThePlay) {
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(MixedDisc(), {}, {}, clock);
  // Each of these arrives after 75 of 1000 frames, so 0x15 shows that the play was dropped; one
  // that had run out would give 0x13.
  for (const auto& ender : {std::vector<std::uint8_t>{0x1B, 1, 0, 0, 0, 0}, ReadCdBlock(10, 1, 0x10),
                            std::vector<std::uint8_t>{0x01, 0, 0, 0, 0, 0}}) {
    ASSERT_TRUE(Send(drive, Play(0, 1000)).Good());
    clock->Advance(seconds(1));
    ASSERT_TRUE(Send(drive, ender, 2352).Good());
    EXPECT_EQ(CurrentPosition(drive).audioStatus, 0x15);
  }
}

TEST(EmulatorAudioPlay, PositionInMsfForm) {
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(MixedDisc(), {}, {}, clock);
  ASSERT_TRUE(Send(drive, Play(2150, 1000)).Good());
  clock->Advance(seconds(61));
  const Answer answer = Send(drive, {0x42, 0x02, 0x40, 0x01, 0, 0, 0, 0x00, 0x10, 0}, 16);
  ASSERT_TRUE(answer.Good());
  // The play ran out at 3150 (00:44:00 absolute, 00:13:25 into track 2) and completed.
  EXPECT_EQ(answer.data[1], 0x13);
  // Absolute time carries the 150-frame offset, (3150 + 150) / 75 = 44 seconds; relative time does
  // not, 1000 = 13 * 75 + 25.
  EXPECT_EQ(std::vector<std::uint8_t>(answer.data.begin() + 8, answer.data.end()),
            (std::vector<std::uint8_t>{0, 0, 44, 0, 0, 0, 13, 25}));
}

}  // namespace
}  // namespace pelorin::emulator::testing
