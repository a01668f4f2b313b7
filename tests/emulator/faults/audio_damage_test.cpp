// Damaged audio and the C2 pointers that report it: stable damage reads the same way every time,
// unstable damage differently on every media read, and the pointers flag the bytes delivered
// wrong as truthfully as the profile says.
#include <gtest/gtest.h>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

constexpr std::int32_t kFirst = 99;  // every read here starts one frame before the damage
constexpr std::uint32_t kFrames = 8;

DriveProfile WithC2(C2Quality quality = C2Quality::Accurate) {
  DriveProfile profile;
  profile.capabilities[3] |= 0x10;  // C2 pointers
  profile.c2Quality = quality;
  return profile;
}

// Wrong samples in each frame of the reply, held against the disc's stream from `start`;
// every byte of a wrong sample has to be wrong.
std::vector<int> WrongSamplesPerFrame(const std::vector<std::uint8_t>& reply, const DiscImage& disc,
                                      std::int64_t start) {
  const auto truth = StreamBytes(disc, start, reply.size());
  std::vector<int> wrong(reply.size() / 2352);
  for (std::size_t sample = 0; sample < reply.size() / 4; ++sample) {
    int bytesWrong = 0;
    for (std::size_t b = 0; b < 4; ++b) bytesWrong += reply[4 * sample + b] != truth[4 * sample + b] ? 1 : 0;
    EXPECT_TRUE(bytesWrong == 0 || bytesWrong == 4) << "sample " << sample;
    wrong[sample / 588] += bytesWrong == 4 ? 1 : 0;
  }
  return wrong;
}

struct DamageCase {
  const char* name;
  bool stable;
};

class EmulatorDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(EmulatorDamage, DamagedFramesReadWithExactlyTheirWrongSamples) {
  const auto disc = MixedDisc();
  FaultPlan faults;
  (GetParam().stable ? faults.corrupt : faults.unstable)
      .push_back({.firstFrame = 100, .endFrame = 105, .seed = 5, .samplesPerFrame = 20});
  VirtualDrive drive(disc, {}, faults);
  const Answer first = Send(drive, ReadCdBlock(kFirst, kFrames, 0x10), kFrames * 2352);
  const Answer second = Send(drive, ReadCdBlock(kFirst, kFrames, 0x10), kFrames * 2352);
  ASSERT_TRUE(first.Good() && second.Good());
  const std::vector<int> expected = {0, 20, 20, 20, 20, 20, 0, 0};
  EXPECT_EQ(WrongSamplesPerFrame(first.data, *disc, kFirst * 2352LL), expected);
  EXPECT_EQ(WrongSamplesPerFrame(second.data, *disc, kFirst * 2352LL), expected);
  EXPECT_EQ(first.data == second.data, GetParam().stable);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmulatorDamage,
                         ::testing::Values(DamageCase{"stable", true}, DamageCase{"unstable", false}),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

struct PointerTally {
  int flaggedBad = 0;
  int flaggedGood = 0;
  int missedBad = 0;
};

// Reads kFrames from kFirst with C2 information and holds every delivered byte and its pointer
// bit against the byte of the disc that it should have been.
PointerTally ReadAndTally(VirtualDrive& drive, const DiscImage& disc, std::uint8_t errorField, std::int64_t start) {
  const std::uint32_t fieldBytes = errorField == 0x02 ? 294 : 296;
  const std::uint32_t stride = 2352 + fieldBytes;
  const Answer answer = Send(drive, ReadCdBlock(kFirst, kFrames, 0x10 | errorField), kFrames * stride);
  EXPECT_TRUE(answer.Good()) << FormatSense(answer.sense);
  EXPECT_EQ(answer.transferred, kFrames * stride);
  PointerTally tally;
  for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
    const std::uint8_t* audio = answer.data.data() + frame * stride;
    const std::uint8_t* pointers = audio + 2352;
    const auto truth = StreamBytes(disc, start + frame * 2352LL, 2352);
    std::uint8_t any = 0;
    for (std::size_t byte = 0; byte < 2352; ++byte) {
      const bool flagged = (pointers[byte / 8] >> (7 - byte % 8) & 1) != 0;
      const bool bad = audio[byte] != truth[byte];
      tally.flaggedBad += flagged && bad ? 1 : 0;
      tally.flaggedGood += flagged && !bad ? 1 : 0;
      tally.missedBad += !flagged && bad ? 1 : 0;
    }
    for (std::size_t i = 0; i < 294; ++i) any |= pointers[i];
    if (fieldBytes == 296) {
      EXPECT_EQ(pointers[294], any) << "block error byte of frame " << frame;
      EXPECT_EQ(pointers[295], 0) << "pad byte of frame " << frame;
    }
  }
  return tally;
}

struct PointerCase {
  const char* name;
  std::uint8_t errorField;  // READ CD byte 9 bits 2-1
  std::int32_t offsetSamples;
  std::int32_t jitterBytes;
};

class EmulatorC2Pointers : public ::testing::TestWithParam<PointerCase> {};

TEST_P(EmulatorC2Pointers, MarkExactlyTheBytesDeliveredWrong) {
  const PointerCase& c = GetParam();
  const auto disc = MixedDisc();
  DriveProfile profile = WithC2();
  profile.readOffsetSamples = c.offsetSamples;
  FaultPlan faults;
  faults.unstable.push_back({.firstFrame = 100, .endFrame = 104, .seed = 2, .samplesPerFrame = 30});
  faults.corrupt.push_back({.firstFrame = 103, .endFrame = 106, .seed = 9, .samplesPerFrame = 10});
  if (c.jitterBytes != 0) faults.jitter.push_back({.firstFrame = kFirst, .endFrame = kFirst + 1, .shiftBytes = c.jitterBytes});
  VirtualDrive drive(disc, profile, faults);
  const PointerTally tally =
      ReadAndTally(drive, *disc, c.errorField, kFirst * 2352LL - c.offsetSamples * 4 + c.jitterBytes);
  EXPECT_GT(tally.flaggedBad, 0);
  EXPECT_EQ(tally.flaggedGood, 0);
  EXPECT_EQ(tally.missedBad, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorC2Pointers,
    ::testing::Values(PointerCase{"pointers", 0x02, 0, 0}, PointerCase{"pointers_and_block_error_byte", 0x04, 0, 0},
                      PointerCase{"drive_with_an_offset", 0x02, 667, 0},
                      PointerCase{"jittered_read", 0x04, 0, -1002}),
    [](const ::testing::TestParamInfo<PointerCase>& param) { return std::string(param.param.name); });

struct QualityCase {
  const char* name;
  C2Quality quality;
  bool flagsBad;
  bool flagsGood;
  bool missesBad;
};

class EmulatorC2Quality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(EmulatorC2Quality, ReportsAsTruthfullyAsTheProfileSays) {
  const QualityCase& c = GetParam();
  const auto disc = MixedDisc();
  FaultPlan faults;
  faults.unstable.push_back({.firstFrame = 100, .endFrame = 106, .seed = 4, .samplesPerFrame = 32});
  VirtualDrive drive(disc, WithC2(c.quality), faults);
  const PointerTally tally = ReadAndTally(drive, *disc, 0x02, kFirst * 2352LL);
  EXPECT_EQ(tally.flaggedBad > 0, c.flagsBad);
  EXPECT_EQ(tally.flaggedGood > 0, c.flagsGood);
  EXPECT_EQ(tally.missedBad > 0, c.missesBad);
}

INSTANTIATE_TEST_SUITE_P(Qualities, EmulatorC2Quality,
                         ::testing::Values(QualityCase{"accurate", C2Quality::Accurate, true, false, false},
                                           QualityCase{"none", C2Quality::None, false, false, true},
                                           QualityCase{"wrong", C2Quality::Wrong, true, true, true}),
                         [](const ::testing::TestParamInfo<QualityCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pelorin::emulator::testing
