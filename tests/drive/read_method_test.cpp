// Finding the audio read command over drives that answer different ones, and reading with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
  // Every preparation asks first whether a disc is ready (00h), and the detection reads the table
  // of contents (43h) before its reads.
  return {
      {"MmcDrive", emulator::DriveProfile{}, cddaReadMMC1, {0x00, 0x43, 0xBE}},
      {"HeadersFormOnly", Reading({ReadCommand::ReadCdHeaders}), cddaReadMMC2, {0x00, 0x43, 0xBE, 0xBE}},
      {"ReadCdSucceedsButLeavesTheFill", emptyHanded, cddaReadPlex,
       {0x00, 0x43, 0xBE, 0xBE, 0xBE, 0xBE, 0x28, 0xD8}},
      {"Read10AtTheFrameSize", read10Only, cddaRead10, {0x00, 0x55, 0x43, 0xBE, 0xBE, 0xBE, 0xBE, 0x28}},
      {"D5Only", Reading({ReadCommand::VendorD5}), cddaReadD5,
       {0x00, 0x43, 0xBE, 0xBE, 0xBE, 0xBE, 0x28, 0xD8, 0xD4, 0xD4, 0xD5}},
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

emulator::DriveProfile ReadingAllNine() {
  return Reading({ReadCommand::ReadCdUserData, ReadCommand::ReadCdHeaders, ReadCommand::ReadCdAllFields,
                  ReadCommand::ReadCdCddaType, ReadCommand::Read10, ReadCommand::VendorD8, ReadCommand::VendorD4Ten,
                  ReadCommand::VendorD4Twelve, ReadCommand::VendorD5});
}

TEST(DetectionTest, WhenEveryReadFailsOnlyTheVerdictIsLoggedAndTheLastSenseIsKept) {
  // A drive that knows all nine commands, so that each one fails at the disc rather than as an
  // unknown command.
  emulator::FaultPlan faults;
  faults.readErrors.push_back({.firstFrame = 1500, .endFrame = 1512});
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), ReadingAllNine(), faults), &log.Writer());
  ASSERT_TRUE(rig.Initialized());

  EXPECT_FALSE(rig.Drive().PrepareAudioRead());

  EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadNone);
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00, 0x43, 0xBE, 0xBE, 0xBE, 0xBE, 0x28, 0xD8, 0xD4, 0xD4, 0xD5}));
  EXPECT_EQ(rig.Drive().MapSenseToError(rig.Drive().GetSenseTriple()), cdReadUnrecovered);
  const std::string text = log.Text();
  const auto verdict = text.find("Audio Read Test Failed.  - D: ");
  ASSERT_NE(verdict, std::string::npos);
  EXPECT_EQ(text.rfind("Failed."), verdict + std::string("Audio Read Test ").size());
  EXPECT_EQ(text.find("Failed."), verdict + std::string("Audio Read Test ").size());
}

struct UnreadyCase {
  std::string name;
  emulator::FaultPlan faults;
  SenseTriple sense;
  std::function<void(emulator::VirtualDrive&)> putRight;
};

void PrintTo(const UnreadyCase& unready, std::ostream* out) { *out << unready.name; }

class UnreadyTest : public ::testing::TestWithParam<UnreadyCase> {};

TEST_P(UnreadyTest, OnlyTheReadinessTestIsSentAndALaterPreparationDetects) {
  TemporaryLog log;
  DriveRig rig(MakeDevice(AudioDisc(), {}, GetParam().faults), &log.Writer());
  ASSERT_TRUE(rig.Initialized());

  EXPECT_FALSE(rig.Drive().PrepareAudioRead());

  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00}));
  EXPECT_EQ(rig.Drive().GetSenseTriple(), GetParam().sense);
  EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadNone);
  const std::string text = log.Text();
  const auto block = text.find("IsReady Failed.  - D: ");
  ASSERT_NE(block, std::string::npos);
  EXPECT_EQ(text.rfind("Failed."), block + std::string("IsReady ").size()) << "no other block";

  GetParam().putRight(rig.Device());
  rig.ForgetCommands();
  EXPECT_TRUE(rig.Drive().PrepareAudioRead());
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00, 0x43, 0xBE}));
  EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadMMC1);
}

emulator::FaultPlan Tray(emulator::TrayState state) {
  emulator::FaultPlan faults;
  faults.tray = state;
  return faults;
}

emulator::FaultPlan NotReadyFor(std::uint32_t commands) {
  emulator::FaultPlan faults;
  faults.notReadyCommands = commands;
  return faults;
}

INSTANTIATE_TEST_SUITE_P(
    Drives, UnreadyTest,
    ::testing::Values(
        UnreadyCase{"EmptyTray", Tray(emulator::TrayState::Empty), {0x02, 0x3A, 0x01},
                    [](emulator::VirtualDrive& d) { d.ChangeDisc(AudioDisc()); }},
        UnreadyCase{"OpenTray", Tray(emulator::TrayState::Open), {0x02, 0x3A, 0x02},
                    [](emulator::VirtualDrive& d) { d.SetTrayOpen(false); }},
        // Still spinning up after the caller's wait; the next preparation finds it ready.
        UnreadyCase{"BecomingReady", NotReadyFor(1), {0x02, 0x04, 0x01}, [](emulator::VirtualDrive&) {}}),
    [](const ::testing::TestParamInfo<UnreadyCase>& param) { return param.param.name; });

TEST(DetectionTest, ChosenCommandIsNotTestedAgainButTheDiscIsAskedForEveryTime) {
  DriveRig rig(MakeDevice(AudioDisc()));
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  rig.ForgetCommands();
  EXPECT_TRUE(rig.Drive().PrepareAudioRead());
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00}));

  // The tray opened between two runs and closed again: the command stays chosen throughout, and
  // only the closed tray prepares.
  for (const bool open : {true, false}) {
    rig.Device().SetTrayOpen(open);
    rig.ForgetCommands();
    EXPECT_EQ(rig.Drive().PrepareAudioRead(), !open);
    EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00}));
    EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadMMC1);
  }
}

TEST(DetectionTest, DriveWithoutCddaSupportGetsTheFrameSizeOnEveryPreparation) {
  emulator::DriveProfile profile;
  profile.capabilities[3] = 0x00;
  DriveRig rig(MakeDevice(AudioDisc(), profile));
  ASSERT_TRUE(rig.Initialized());
  ASSERT_FALSE(rig.Drive().GetDriveCapability(UsesCDDACmd));

  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00, 0x55, 0x43, 0xBE}));
  rig.ForgetCommands();
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  ASSERT_EQ(rig.Opcodes(), (Opcodes{0x00, 0x55}));
  const auto list = rig.Commands().back().DataOut();
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(ReadBigEndian16(&list[14]), 2352);
}

struct TestFramesCase {
  std::string name;
  std::vector<emulator::SyntheticTrack> tracks;
  emulator::DriveProfile profile;
  emulator::FaultPlan faults;
  ReadMethod expected;
  std::int32_t firstFrame;  // of every read the detection sent
  std::uint16_t frames;
};

void PrintTo(const TestFramesCase& frames, std::ostream* out) { *out << frames.name; }

std::vector<TestFramesCase> TestFramesCases() {
  const emulator::SyntheticTrack minute{.frames = 4500};
  emulator::FaultPlan tableFails;
  tableFails.failingCommands.push_back({.opcode = 0x43, .sense = emulator::sense::kInvalidFieldInCdb});
  // A drive that answers only the last command shows every command's block on the same frames.
  const emulator::DriveProfile d5Only = Reading({ReadCommand::VendorD5});
  // A read offset takes a read near the disc's start before it, which this drive refuses.
  emulator::DriveProfile lateStart;
  lateStart.readOffsetSamples = 5880;
  lateStart.overreads = false;
  return {
      {"LongFirstTrack", {minute, minute, minute}, {}, {}, cddaReadMMC1, 1500, 12},
      // Ten frames short of the end, as far as a read offset may take a read.
      {"ThousandFrameDisc", {{.frames = 1000}}, d5Only, {}, cddaReadD5, 978, 12},
      {"ShortTrackBeforeData", {{.frames = 300}, {.frames = 4500, .data = true}}, {}, {}, cddaReadMMC1, 278, 12},
      {"ShortFirstTrackOnAnOffsetDrive", {{.frames = 12}, {.frames = 600}}, lateStart, {}, cddaReadMMC1, 590, 12},
      {"TenFrameDisc", {{.frames = 10}}, d5Only, {}, cddaReadD5, 0, 10},
      {"DataTrackFirst", {{.frames = 2000, .data = true}, minute}, {}, {}, cddaReadMMC1, 3500, 12},
      {"UnreadableTable", {minute}, {}, tableFails, cddaReadMMC1, 1500, 12},
  };
}

class TestFramesTest : public ::testing::TestWithParam<TestFramesCase> {};

TEST_P(TestFramesTest, DetectionReadsInsideTheAudioClearOfItsEnds) {
  const TestFramesCase& c = GetParam();
  DriveRig rig(MakeDevice(emulator::DiscImage::Synthetic({.tracks = c.tracks}), c.profile, c.faults));
  ASSERT_TRUE(rig.Initialized());

  EXPECT_TRUE(rig.Drive().PrepareAudioRead());

  EXPECT_EQ(rig.Drive().GetReadMethod(), c.expected);
  // The reads go in detection order, so the n-th read sent is the n-th command of the table.
  std::size_t tried = 0;
  for (const auto& command : rig.Commands()) {
    if (!IsAudioRead(command.Opcode())) continue;
    ASSERT_LT(tried, kAudioReadCommands.size());
    const AudioReadCommand& row = kAudioReadCommands[tried++];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<std::int32_t>(ReadBigEndian32(&command.cdb[2])), c.firstFrame);
    EXPECT_EQ(ReadBigEndian16(&command.cdb[row.countOffset]), c.frames);
    EXPECT_EQ(command.dataLength, c.frames * 2352u);
  }
  ASSERT_NE(tried, 0u);
  EXPECT_EQ(kAudioReadCommands[tried - 1].method, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Discs, TestFramesTest, ::testing::ValuesIn(TestFramesCases()),
                         [](const ::testing::TestParamInfo<TestFramesCase>& param) { return param.param.name; });

TEST(ReadMethodTest, UnknownIdentifiersChooseNothingAndTheNextPreparationTests) {
  for (const std::int32_t method : {999, 1010, 1000}) {
    DriveRig rig(MakeDevice(AudioDisc()));
    rig.Drive().SetReadMethod(cddaReadMMC3);
    rig.Drive().SetReadMethod(method);
    EXPECT_EQ(rig.Drive().GetReadMethod(), cddaReadNone) << method;
    EXPECT_TRUE(rig.Drive().PrepareAudioRead());
    EXPECT_EQ(rig.Opcodes(), (Opcodes{0x00, 0x43, 0xBE})) << method;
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
