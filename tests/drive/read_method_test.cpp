// Finding the audio read command over drives that answer different ones, and reading with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "drive/byte_order.h"
#include "drive/read_commands.h"
#include "drive_rig.h"
#include "transport/transport_rig.h"

namespace pelorin::testing {
namespace {

using emulator::ReadCommand;
using Opcodes = std::vector<std::uint8_t>;

bool IsAudioRead(std::uint8_t opcode) {
  return opcode == 0xBE || opcode == 0x28 || opcode == 0xD4 || opcode == 0xD5 || opcode == 0xD8;
}

struct DetectionCase {
  std::string name;
  emulator::DriveProfile profile;
  ReadMethod expected;
  Opcodes sent;  // every command PrepareAudioRead sent, in order
};

void PrintTo(const DetectionCase& detection, std::ostream* out) { *out << detection.name; }

emulator::DriveProfile Reading(std::initializer_list<ReadCommand> commands) {
  emulator::DriveProfile profile;
  profile.readCommands = emulator::ReadCommands(commands);
  return profile;
}

std::vector<DetectionCase> DetectionCases() {
  emulator::DriveProfile emptyHanded = Reading({ReadCommand::ReadCdUserData, ReadCommand::ReadCdHeaders,
                                                ReadCommand::ReadCdAllFields, ReadCommand::ReadCdCddaType,
                                                ReadCommand::VendorD8});
  emptyHanded.readCdLeavesBufferUntouched = true;
  emulator::DriveProfile read10Only = Reading({ReadCommand::Read10});
  read10Only.capabilities[3] = 0x00;  // no CD-DA command support: READ(10) needs 2352-byte blocks
  return {
      {"MmcDrive", emulator::DriveProfile{}, cddaReadMMC1, {0xBE}},
      {"HeadersFormOnly", Reading({ReadCommand::ReadCdHeaders}), cddaReadMMC2, {0xBE, 0xBE}},
      {"ReadCdSucceedsButLeavesTheFill", emptyHanded, cddaReadPlex, {0xBE, 0xBE, 0xBE, 0xBE, 0x28, 0xD8}},
      {"Read10AtTheFrameSize", read10Only, cddaRead10, {0x55, 0xBE, 0xBE, 0xBE, 0xBE, 0x28}},
      {"D5Only", Reading({ReadCommand::VendorD5}), cddaReadD5, {0xBE, 0xBE, 0xBE, 0xBE, 0x28, 0xD8, 0xD4, 0xD4, 0xD5}},
  };
}

class DetectionTest : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTest, ChoosesTheFirstCommandThatDeliversAudio) {
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), GetParam().profile), &log.Writer());
  ASSERT_TRUE(rig.Initialized());

  EXPECT_TRUE(rig.Drive().PrepareAudioRead());

  EXPECT_EQ(rig.Drive().GetReadMethod(), GetParam().expected);
  EXPECT_EQ(rig.Opcodes(), GetParam().sent);
  for (const auto& command : rig.Commands()) {
    if (!IsAudioRead(command.Opcode())) continue;
    EXPECT_EQ(static_cast<std::int32_t>(ReadBigEndian32(&command.cdb[2])), 1500);
    EXPECT_EQ(command.dataLength, 12u * 2352u);
  }
  const std::string line = DetectionSuccessLine(*FindAudioReadCommand(GetParam().expected)) + "  - D: ";
  EXPECT_NE(log.Text().find(line), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Profiles, DetectionTest, ::testing::ValuesIn(DetectionCases()),
                         [](const ::testing::TestParamInfo<DetectionCase>& param) { return param.param.name; });

TEST(DetectionTest, NinthCommandNamesItselfInTheLog) {
  const AudioReadCommand* d5 = FindAudioReadCommand(cddaReadD5);
  ASSERT_NE(d5, nullptr);
  EXPECT_EQ(DetectionSuccessLine(*d5), "cddaReadD5 Success.");
}

TEST(DetectionTest, WithoutADiscEveryCommandFailsAndTheMissingMediumIsKept) {
  // A drive that knows all nine commands, so that each one fails for want of a disc rather
  // than as an unknown command.
  TemporaryLog log;
  DriveRig rig(MakeDevice(nullptr, Reading({ReadCommand::ReadCdUserData, ReadCommand::ReadCdHeaders,
                                            ReadCommand::ReadCdAllFields, ReadCommand::ReadCdCddaType,
                                            ReadCommand::Read10, ReadCommand::VendorD8, ReadCommand::VendorD4Ten,
                                            ReadCommand::VendorD4Twelve, ReadCommand::VendorD5})),
               &log.Writer());
  ASSERT_TRUE(rig.Initialized());

  EXPECT_FALSE(rig.Drive().PrepareAudioRead());

  EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadNone);
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0xBE, 0xBE, 0xBE, 0xBE, 0x28, 0xD8, 0xD4, 0xD4, 0xD5}));
  EXPECT_EQ(rig.Drive().MapSenseToError(rig.Drive().GetSenseTriple()), cdMediaNotPresent);
  const std::string text = log.Text();
  // The reads themselves write nothing: the verdict is the only block of the test.
  const auto verdict = text.find("Audio Read Test Failed.  - D: ");
  ASSERT_NE(verdict, std::string::npos);
  EXPECT_EQ(text.rfind("Failed."), verdict + std::string("Audio Read Test ").size());
  EXPECT_EQ(text.find("Failed."), verdict + std::string("Audio Read Test ").size());

  // The failure chose nothing, so a disc put in later is tested afresh.
  rig.Device().ChangeDisc(AudioDisc());
  rig.ForgetCommands();
  EXPECT_TRUE(rig.Drive().PrepareAudioRead());
  EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadMMC1);
}

TEST(DetectionTest, ChosenCommandIsNotTestedAgain) {
  DriveRig rig(MakeDevice(AudioDisc()));
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  rig.ForgetCommands();
  EXPECT_TRUE(rig.Drive().PrepareAudioRead());
  EXPECT_TRUE(rig.Commands().empty());
}

TEST(DetectionTest, DriveWithoutCddaSupportGetsTheFrameSizeOnEveryPreparation) {
  emulator::DriveProfile profile;
  profile.capabilities[3] = 0x00;
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());
  ASSERT_FALSE(rig.Drive().GetDriveCapability(UsesCDDACmd));

  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x55, 0xBE}));
  rig.ForgetCommands();
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  ASSERT_EQ(rig.Opcodes(), (Opcodes{0x55}));
  const auto list = rig.Commands().front().DataOut();
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(ReadBigEndian16(&list[14]), 2352);
}

TEST(ReadMethodTest, UnknownIdentifiersChooseNothingAndTheNextPreparationTests) {
  for (const std::int32_t method : {999, 1010, 1000}) {
    DriveRig rig(MakeDevice(AudioDisc()));
    rig.Drive().SetReadMethod(cddaReadMMC3);
    rig.Drive().SetReadMethod(method);
    EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadNone) << method;
    EXPECT_TRUE(rig.Drive().PrepareAudioRead());
    EXPECT_EQ(rig.Opcodes(), (Opcodes{0xBE})) << method;
  }
}

TEST(ReadFramesTest, DeliversTheDiscsFramesInOrder) {
  const auto disc = AudioDisc();
  DriveRig rig(MakeDevice(disc));
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  constexpr std::int32_t kFirst = 4497;  // across the boundary of tracks 1 and 2
  constexpr std::uint32_t kFrames = 6;
  std::vector<std::uint8_t> read(kFrames * 2352), expected(kFrames * 2352);
  ASSERT_TRUE(disc->ReadStream(std::int64_t{kFirst} * 2352, expected.data(), expected.size()));

  EXPECT_EQ(rig.Drive().ReadFrames(kFirst, kFrames, read.data(), static_cast<std::uint32_t>(read.size())), cdNoError);
  EXPECT_EQ(read, expected);
}

TEST(ReadFramesTest, FailedReadGivesTheMappedSenseAndLogsNothing) {
  emulator::FaultPlan faults;
  faults.readErrors.push_back({.firstFrame = 200, .endFrame = 201});
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), {}, faults), &log.Writer());
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  std::vector<std::uint8_t> buffer(10 * 2352);

  EXPECT_EQ(rig.Drive().ReadFrames(195, 10, buffer.data(), static_cast<std::uint32_t>(buffer.size())),
            cdReadUnrecovered);
  // A later success leaves the reason in place.
  EXPECT_TRUE(rig.Drive().Eject());
  EXPECT_EQ(rig.Drive().MapSenseToError(rig.Drive().GetSenseTriple()), cdReadUnrecovered);
  EXPECT_EQ(log.Text().find("Failed."), std::string::npos);
}

struct RefusedRead {
  std::string name;
  bool prepared;
  std::uint32_t frames;
  std::uint32_t bufferBytes;
};

void PrintTo(const RefusedRead& refused, std::ostream* out) { *out << refused.name; }

class RefusedReadTest : public ::testing::TestWithParam<RefusedRead> {};

TEST_P(RefusedReadTest, SendsNothing) {
  DriveRig rig(MakeDevice(AudioDisc()));
  if (GetParam().prepared) {
    ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  }
  rig.ForgetCommands();
  std::vector<std::uint8_t> buffer(GetParam().bufferBytes);
  EXPECT_EQ(rig.Drive().ReadFrames(0, GetParam().frames, buffer.data(), GetParam().bufferBytes), cdUnknownError);
  EXPECT_TRUE(rig.Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Reads, RefusedReadTest,
                         ::testing::Values(RefusedRead{"NoMethodChosen", false, 4, 4 * 2352},
                                           RefusedRead{"BufferShortOfTheFrames", true, 4, 4 * 2352 - 1},
                                           RefusedRead{"CountPastTheLengthField", true, 0x10000, 2352}),
                         [](const ::testing::TestParamInfo<RefusedRead>& param) { return param.param.name; });

TEST(BufferDiffersTest, ComparesExactlyTheGivenLength) {
  CDDrive drive;
  std::vector<std::uint8_t> area(64, 0xFF);
  EXPECT_FALSE(drive.BufferDiffers(area.data(), 0, 0xFF));
  EXPECT_FALSE(drive.BufferDiffers(area.data(), 64, 0xFF));
  area[63] = 0xFE;
  EXPECT_TRUE(drive.BufferDiffers(area.data(), 64, 0xFF));
  EXPECT_FALSE(drive.BufferDiffers(area.data(), 63, 0xFF));
  EXPECT_TRUE(drive.BufferDiffers(area.data(), 1, 0x00));
}

}  // namespace
}  // namespace pelorin::testing
