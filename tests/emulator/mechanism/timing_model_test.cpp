// The timing model on a manual clock: the spindle's data rate across the disc, seeks, the speed
// SET CD SPEED chose, spin-up and the cost of each command, measured as the drive's clock moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cd/frame_sizes.h"
#include "emulator/drive/virtual_drive.h"
#include "emulator/mechanism/clock.h"
#include "emulator/mechanism/timing_model.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

constexpr std::int32_t kSeventyFourMinutes = 74 * 60 * kFramesPerSecond;  // 333000 frames
constexpr std::uint16_t k48xKBps = 8467;
constexpr std::uint16_t k24xKBps = 4234;

std::shared_ptr<const DiscImage> FullDisc() {
  return DiscImage::Synthetic({.tracks = {{.frames = kSeventyFourMinutes}}});
}

// Only the part of the model a test looks at is switched on.
DriveProfile Cav48() {
  DriveProfile profile;
  profile.maxReadSpeedKBps = k48xKBps;
  profile.simulatedReadSpeed = 48;
  profile.spindle = Spindle::ConstantAngular;
  return profile;
}

DriveProfile Seeking() {
  DriveProfile profile;
  profile.seekSettleMs = 1;
  profile.fullStrokeSeekMs = 150;
  return profile;
}

// The 48x drive whose figures the documentation gives, every part on.
DriveProfile Complete48x() {
  DriveProfile profile = Cav48();
  profile.spinUpMs = 2000;
  profile.seekSettleMs = 1;
  profile.fullStrokeSeekMs = 150;
  profile.commandOverheadUs = 300;
  return profile;
}

double Seconds(Clock::TimePoint::duration elapsed) { return duration<double>(elapsed).count(); }
double Milliseconds(std::chrono::nanoseconds elapsed) { return duration<double, std::milli>(elapsed).count(); }

// The multiple of single speed at which a second of audio from lba comes off the disc.
double SpeedAt(const DriveProfile& profile, std::uint16_t readSpeedKBps, std::int32_t lba) {
  return 1.0 / Seconds(TransferTime(profile, readSpeedKBps, lba, kFramesPerSecond));
}

// How far the drive's clock moves while it answers one command.
Clock::TimePoint::duration Costs(VirtualDrive& drive, ManualClock& clock, const std::vector<std::uint8_t>& cdb,
                                 std::uint32_t dataLength = 0) {
  const auto before = clock.Now();
  Send(drive, cdb, dataLength);
  return clock.Now() - before;
}

std::vector<std::uint8_t> SetSpeed(std::uint16_t kbps) {
  return {0xBB, 0, static_cast<std::uint8_t>(kbps >> 8), static_cast<std::uint8_t>(kbps), 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
}

TEST(EmulatorDriveTiming, TheSpiralReachesTheOuterEdgeAtTheSeventyFourthMinute) {
  EXPECT_DOUBLE_EQ(FrameRadius(0), 0.025);
  EXPECT_NEAR(FrameRadius(kSeventyFourMinutes), 0.058, 0.0005);
}

struct RateCase {
  const char* name;
  Spindle spindle;
  std::int32_t lba;
  double speed;
};

class EmulatorSpindleRate : public ::testing::TestWithParam<RateCase> {};

// A 48x drive turning at a constant angular velocity reads the hub at 25/58 of its top speed.
TEST_P(EmulatorSpindleRate, FollowsTheRadiusOnlyAtAConstantAngularVelocity) {
  DriveProfile profile = Cav48();
  profile.spindle = GetParam().spindle;
  EXPECT_NEAR(SpeedAt(profile, k48xKBps, GetParam().lba), GetParam().speed, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorSpindleRate,
    ::testing::Values(RateCase{"cav_first_second", Spindle::ConstantAngular, 0, 20.69},
                      RateCase{"cav_halfway", Spindle::ConstantAngular, 166500, 36.84},
                      RateCase{"cav_last_second", Spindle::ConstantAngular, kSeventyFourMinutes - 75, 47.82},
                      RateCase{"clv_first_second", Spindle::ConstantLinear, 0, 48},
                      RateCase{"clv_last_second", Spindle::ConstantLinear, kSeventyFourMinutes - 75, 48}),
    [](const ::testing::TestParamInfo<RateCase>& param) { return std::string(param.param.name); });

// Drives of this class read a whole 74-minute disc in a little over two minutes: the reading
// alone averages some 34x, and a rip's commands, spin-up and retries add to it.
TEST(EmulatorDriveTiming, A48xDriveReadsAFullDiscInTheTimeSuchDrivesTake) {
  const double reading = Seconds(TransferTime(Cav48(), k48xKBps, 0, kSeventyFourMinutes));
  EXPECT_NEAR(74 * 60 / reading, 34.3, 0.2);

  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FullDisc(), Complete48x(), {}, clock);
  constexpr std::uint32_t kBlock = 26;
  for (std::int32_t lba = 0; lba < kSeventyFourMinutes; lba += kBlock) {
    const auto frames = std::min<std::uint32_t>(kBlock, static_cast<std::uint32_t>(kSeventyFourMinutes - lba));
    ASSERT_TRUE(Send(drive, ReadCdBlock(lba, frames, 0x00)).Good());  // no fields: the time without the bytes
  }
  const double pass = Seconds(clock->Now() - Clock::TimePoint{});
  EXPECT_GT(pass, 130);
  EXPECT_LT(pass, 180);
}

TEST(EmulatorDriveTiming, SeeksGrowWithTheDistanceAndSequentialReadsCostNone) {
  EXPECT_EQ(SeekTime(Seeking(), 1000, 1000), std::chrono::nanoseconds::zero());
  EXPECT_LT(Milliseconds(SeekTime(Seeking(), 100000, 100005)), 2);
  EXPECT_NEAR(Milliseconds(SeekTime(Seeking(), 0, kSeventyFourMinutes)), 150, 1);
  EXPECT_NEAR(Milliseconds(SeekTime(Seeking(), kSeventyFourMinutes, 0)), 150, 1);
  // Random access over a grid of frame pairs: what drive makers quote as average access.
  double total = 0;
  int seeks = 0;
  for (std::int32_t from = 0; from < kSeventyFourMinutes; from += kSeventyFourMinutes / 50) {
    for (std::int32_t to = 0; to < kSeventyFourMinutes; to += kSeventyFourMinutes / 50, ++seeks) {
      total += Milliseconds(SeekTime(Seeking(), from, to));
    }
  }
  EXPECT_GT(total / seeks, 75);
  EXPECT_LT(total / seeks, 100);

  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FullDisc(), Seeking(), {}, clock);
  ASSERT_TRUE(Send(drive, ReadCdBlock(26, 26, 0x10), 26 * 2352).Good());  // from 0, where the head starts
  EXPECT_EQ(Costs(drive, *clock, ReadCdBlock(52, 26, 0x10), 26 * 2352), milliseconds(0));
  const double back = Seconds(Costs(drive, *clock, ReadCdBlock(74, 26, 0x10), 26 * 2352));
  const double across = Seconds(Costs(drive, *clock, ReadCdBlock(300000, 26, 0x10), 26 * 2352));
  EXPECT_GT(back, 0);
  EXPECT_LT(back, 0.002);
  EXPECT_GT(across, 0.1);
}

TEST(EmulatorDriveTiming, TheChosenSpeedCapsTheRateWhereTheSpindleWouldGoFaster) {
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FullDisc(), Cav48(), {}, clock);
  const auto inner = ReadCdBlock(0, 75, 0x10);
  const auto outer = ReadCdBlock(kSeventyFourMinutes - 75, 75, 0x10);
  EXPECT_NEAR(1 / Seconds(Costs(drive, *clock, inner, 75 * 2352)), 20.69, 0.05);
  EXPECT_NEAR(1 / Seconds(Costs(drive, *clock, outer, 75 * 2352)), 47.82, 0.05);
  ASSERT_TRUE(Send(drive, SetSpeed(k24xKBps)).Good());
  EXPECT_NEAR(1 / Seconds(Costs(drive, *clock, inner, 75 * 2352)), 20.69, 0.05);
  EXPECT_NEAR(1 / Seconds(Costs(drive, *clock, outer, 75 * 2352)), 24, 0.001);
  // A read that crosses the radius where the cap begins is slower than the spindle, faster than the cap.
  const double crossing = 1 / Seconds(Costs(drive, *clock, ReadCdBlock(0, 75 * 600, 0x00)) / 600);
  EXPECT_GT(crossing, 20.69);
  EXPECT_LT(crossing, 24);
}

const std::vector<std::uint8_t> kStart = {0x1B, 0, 0, 0, 0x01, 0};
const std::vector<std::uint8_t> kStop = {0x1B, 0, 0, 0, 0x00, 0};
const std::vector<std::uint8_t> kEject = {0x1B, 0, 0, 0, 0x02, 0};
const std::vector<std::uint8_t> kLoad = {0x1B, 0, 0, 0, 0x03, 0};
const std::vector<std::uint8_t> kPlay = {0xA5, 0, 0, 0, 0, 100, 0, 0, 0, 75, 0, 0};
const std::vector<std::uint8_t> kRezero = {0x01, 0, 0, 0, 0, 0};
const std::vector<std::uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};
const auto kRead = ReadCdBlock(0, 1, 0x10);

struct SpinCase {
  const char* name;
  std::vector<std::vector<std::uint8_t>> commands;
  int spinUps;
};

class EmulatorSpinUp : public ::testing::TestWithParam<SpinCase> {};

TEST_P(EmulatorSpinUp, IsChargedOncePerStartOfTheSpindle) {
  DriveProfile profile;
  profile.spinUpMs = 2000;
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FullDisc(), profile, {}, clock);
  for (const auto& cdb : GetParam().commands) ASSERT_TRUE(Send(drive, cdb, 2352).Good());
  EXPECT_EQ(clock->Now() - Clock::TimePoint{}, GetParam().spinUps * milliseconds(2000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorSpinUp,
    ::testing::Values(SpinCase{"nothing_that_touches_the_disc", {kTestUnitReady, kStop}, 0},
                      SpinCase{"reads_after_power_on", {kRead, kRead, kRead}, 1},
                      SpinCase{"start_then_read", {kStart, kRead}, 1},
                      SpinCase{"start_twice", {kStart, kStart}, 1},
                      SpinCase{"stop_between_reads", {kRead, kStop, kRead}, 2},
                      SpinCase{"eject_and_load", {kRead, kEject, kLoad, kRead}, 2},
                      SpinCase{"play_and_rezero", {kPlay, kRezero, kRead}, 1}),
    [](const ::testing::TestParamInfo<SpinCase>& param) { return std::string(param.param.name); });

TEST(EmulatorDriveTiming, EveryCommandCostsItsOverhead) {
  DriveProfile profile;
  profile.commandOverheadUs = 300;
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FullDisc(), profile, {}, clock);
  const std::vector<std::vector<std::uint8_t>> commands = {kTestUnitReady, {0x12, 0, 0, 0, 36, 0},
                                                            {0xFF, 0, 0, 0, 0, 0},  // unknown
                                                            ReadCdBlock(9, 1, 0x10),
                                                            ReadCdBlock(kSeventyFourMinutes, 1, 0x10)};  // refused
  for (const auto& cdb : commands) EXPECT_EQ(Costs(drive, *clock, cdb, 2352), std::chrono::microseconds(300));
}

// The cache reads ahead on the drive's clock only while nothing else asks for the optics: a read
// far away is served at once and leaves the read-ahead where it had got to; a read of frames the
// read-ahead is on its way to waits only for those frames; time the host spends elsewhere lets
// the read-ahead run on.
TEST(EmulatorDriveTiming, TheReadAheadCostsOnlyWhatTheHostWaitsFor) {
  DriveProfile profile = Complete48x();
  profile.cacheFrames = 1024;
  const auto costOf = [&](std::int32_t lba, std::uint32_t frames) {
    return TransferTime(profile, k48xKBps, lba, frames) + std::chrono::microseconds(profile.commandOverheadUs);
  };
  const auto read = [](std::int32_t lba, std::uint16_t frames) { return ReadCdBlock(lba, frames, 0x10); };
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FullDisc(), profile, {}, clock);
  ASSERT_TRUE(Send(drive, read(0, 26), 26 * 2352).Good());  // spins the disc up

  // Straight on: the read waits for its own frames coming off the disc, with no seek; the drive
  // reads on while it takes the command in.
  EXPECT_EQ(Costs(drive, *clock, read(26, 26), 26 * 2352), TransferTime(profile, k48xKBps, 26, 26));
  EXPECT_TRUE(drive.Log().Entries().back().servedFromCache);
  // Time spent elsewhere: the read-ahead went on meanwhile, and its frames cost nothing more.
  clock->Advance(TransferTime(profile, k48xKBps, 52, 100));
  EXPECT_EQ(Costs(drive, *clock, read(52, 100), 100 * 2352), costOf(52, 0));
  // A far read is served at once: no read-ahead of the frames before it is charged to it.
  const auto far = Costs(drive, *clock, read(300000, 1), 2352);
  EXPECT_NEAR(Milliseconds(far), Milliseconds(costOf(300000, 1) + SeekTime(profile, 152, 300000)), 0.01);
  EXPECT_FALSE(drive.Log().Entries().back().servedFromCache);
}

}  // namespace
}  // namespace pelorin::emulator::testing
