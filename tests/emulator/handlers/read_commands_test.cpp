// The audio read path: what each read command delivers, which of them a profile answers, and
// the read faults of a fault plan.
#include <gtest/gtest.h>

#include "emulator/drive_fixture.h"
#include "emulator/mechanism/clock.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// Sends read commands to an emulated drive and compares sense, byte count and data with the disc's
// own stream, which StreamBytes returns by byte offset. What the drive answers is fixed by the
// profile, fault plan and clock it is built with. It also keeps state from one command to the
// next: the selected block length, the read speed and the number of times a fault is still to
// strike. The order of the commands within a test is therefore part of what it checks.
constexpr std::int32_t kTestFrame = 1500;  // where a host's read-method test reads its 12 frames
constexpr std::uint32_t kTestFrames = 12;
// 12 frames of 2352 raw bytes, 28224 in all.
constexpr std::uint32_t kTestBytes = kTestFrames * 2352;

// The nine blocks as a host builds them for 12 frames from frame 1500.
struct ReadForm {
  ReadCommand command;
  std::vector<std::uint8_t> cdb;
};

// Frame 1500 is 0x05DC, in bytes 4 and 5 of the vendor blocks. The ten-byte blocks hold the frame
// count in byte 8, the twelve-byte ones in byte 9. The two D4 forms share an opcode and are told
// apart by length: a twelve-byte block taken for a ten-byte one would ask for 0 frames. The four
// READ CD forms differ only in their field byte and sector type.
std::vector<ReadForm> ReadForms() {
  return {
      {ReadCommand::ReadCdUserData, ReadCdBlock(kTestFrame, kTestFrames, 0x10)},
      {ReadCommand::ReadCdHeaders, ReadCdBlock(kTestFrame, kTestFrames, 0xF0)},
      {ReadCommand::ReadCdAllFields, ReadCdBlock(kTestFrame, kTestFrames, 0xF8)},
      {ReadCommand::ReadCdCddaType, ReadCdBlock(kTestFrame, kTestFrames, 0xF8, 1)},
      {ReadCommand::Read10, Read10Block(kTestFrame, kTestFrames)},
      {ReadCommand::VendorD8, {0xD8, 0, 0, 0, 0x05, 0xDC, 0, 0, 0, 12, 0, 0}},
      {ReadCommand::VendorD4Ten, {0xD4, 0, 0, 0, 0x05, 0xDC, 0, 0, 12, 0}},
      {ReadCommand::VendorD4Twelve, {0xD4, 0, 0, 0, 0x05, 0xDC, 0, 0, 0, 12, 0, 0}},
      {ReadCommand::VendorD5, {0xD5, 0, 0, 0, 0x05, 0xDC, 0, 0, 12, 0}},
  };
}

// The parameter is a position in ReadForms(), not a ReadCommand value.
class EmulatorOneReadCommand : public ::testing::TestWithParam<std::size_t> {};

// A drive that answers one read command delivers the frames bit for bit through it and refuses
// the other eight, as the host's read-method test expects.
TEST_P(EmulatorOneReadCommand, OnlyThatCommandDeliversAudio) {
  const auto forms = ReadForms();
  const ReadForm& working = forms[GetParam()];
  DriveProfile profile;
  // This replaces the profile's whole set, so commands that a default profile would answer are
  // refused as well.
  profile.readCommands = ReadCommands({working.command});
  const auto disc = MixedDisc();
  VirtualDrive drive(disc, profile);
  // READ(10) delivers audio only at this block length, so without it the Read10 case would fail
  // for a reason that has nothing to do with the profile.
  ASSERT_TRUE(SelectBlockLength(drive, 2352).Good());
  const auto expected = StreamBytes(*disc, kTestFrame * 2352LL, kTestBytes);
  for (const ReadForm& form : forms) {
    const Answer answer = Send(drive, form.cdb, kTestBytes, 0xFF);
    if (form.command == working.command) {
      ASSERT_TRUE(answer.Good()) << FormatSense(answer.sense);
      EXPECT_EQ(answer.transferred, kTestBytes);
      EXPECT_TRUE(answer.data == expected);
    } else {
      // A refused form must also move no bytes, so a host cannot take leftovers in its buffer for
      // audio.
      EXPECT_FALSE(answer.Good()) << "read form " << static_cast<int>(form.command);
      EXPECT_EQ(answer.transferred, 0u);
    }
  }
}

// The range makes one test for each form. kReadCommandCount has to match the number of entries in
// ReadForms(), because the test indexes the list without a bounds check.
INSTANTIATE_TEST_SUITE_P(Cases, EmulatorOneReadCommand, ::testing::Range<std::size_t>(0, kReadCommandCount));

TEST(EmulatorReadCd, SelectsTheFieldsOfADataFrame) {
  const auto disc = MixedDisc();
  DriveProfile profile;
  profile.capabilities[3] |= 0x10;  // C2 pointers
  VirtualDrive drive(disc, profile);
  const std::int32_t frame = 3700;
  const auto raw = StreamBytes(*disc, frame * 2352LL, 2352);
  struct Case {
    std::uint8_t fields;
    std::size_t from;  // where in the raw frame the reply starts
    std::size_t length;
    std::uint32_t c2;
  };
  // A raw MODE1 frame is 12 bytes of sync, 4 of header, 2048 of user data and 288 of error
  // correction. Each field bit adds its part: 0x30 takes header and user data, so 4 + 2048 = 2052
  // bytes from offset 12, and 0x08 takes the last 288 from offset 2064.
  for (const Case& c : {Case{0x10, 16, 2048, 0}, Case{0xF8, 0, 2352, 0}, Case{0xF0, 0, 2064, 0},
                        Case{0x30, 12, 2052, 0}, Case{0x08, 2064, 288, 0}, Case{0x80, 0, 12, 0},
                        Case{0xF8 | 0x02, 0, 2352, 294}, Case{0x10 | 0x04, 16, 2048, 296}}) {
    // The buffer is larger than the longest reply, 2352 + 294 = 2646 bytes, so the count shows
    // what the drive sent and not where the buffer ended.
    const Answer answer = Send(drive, ReadCdBlock(frame, 1, c.fields), 4000, 0xEE);
    ASSERT_TRUE(answer.Good()) << std::hex << int(c.fields);
    ASSERT_EQ(answer.transferred, c.length + c.c2) << std::hex << int(c.fields);
    EXPECT_TRUE(std::equal(raw.begin() + static_cast<std::ptrdiff_t>(c.from),
                           raw.begin() + static_cast<std::ptrdiff_t>(c.from + c.length), answer.data.begin()));
    EXPECT_TRUE(std::all_of(answer.data.begin() + static_cast<std::ptrdiff_t>(c.length),
                            answer.data.begin() + static_cast<std::ptrdiff_t>(c.length + c.c2),
                            [](std::uint8_t b) { return b == 0; }));  // no C2 errors
  }
  EXPECT_EQ(raw[15], 0x01);  // a MODE1 header
  // An audio frame has no fields but its 2352 bytes: without user data there is nothing to send.
  EXPECT_EQ(Send(drive, ReadCdBlock(0, 1, 0x00), 2352).transferred, 0u);
  EXPECT_EQ(Send(drive, ReadCdBlock(0, 1, 0x80), 2352).transferred, 0u);
}

TEST(EmulatorRead10, ReadsAudioOnlyWhileTheBlockLengthIs2352) {
  const auto disc = MixedDisc();
  VirtualDrive drive(disc);
  // No block length has been selected yet. 05/64/00 is ILLEGAL MODE FOR THIS TRACK, and the same
  // refusal must come back once 2048 is selected further down.
  EXPECT_EQ(FormatSense(Send(drive, Read10Block(10, 2), 4704).sense), "05/64/00");

  ASSERT_TRUE(SelectBlockLength(drive, 2352).Good());
  EXPECT_EQ(drive.BlockLength(), 2352u);
  const Answer audio = Send(drive, Read10Block(10, 2), 4704);
  ASSERT_TRUE(audio.Good());
  EXPECT_TRUE(audio.data == StreamBytes(*disc, 10 * 2352, 4704));
  const Answer raw = Send(drive, Read10Block(3700, 1), 2352);
  EXPECT_TRUE(raw.data == StreamBytes(*disc, 3700 * 2352, 2352));  // a data frame comes raw

  ASSERT_TRUE(SelectBlockLength(drive, 2048).Good());
  EXPECT_EQ(FormatSense(Send(drive, Read10Block(10, 2), 4704).sense), "05/64/00");
  const Answer cooked = Send(drive, Read10Block(3700, 1), 2048);
  // At 2048 bytes a block the reply is the user data alone, which starts after the 16 bytes of
  // sync and header.
  EXPECT_TRUE(cooked.data == StreamBytes(*disc, 3700 * 2352 + 16, 2048));
}

TEST(EmulatorReadCd, CanSucceedWithoutTouchingTheBuffer) {
  DriveProfile profile;
  profile.readCdLeavesBufferUntouched = true;
  VirtualDrive drive(MixedDisc(), profile);
  const Answer answer = Send(drive, ReadCdBlock(kTestFrame, kTestFrames, 0x10), kTestBytes, 0xFF);
  ASSERT_TRUE(answer.Good());
  EXPECT_EQ(answer.transferred, kTestBytes);
  // Status and count both claim a full transfer, yet the 0xFF fill is still there. Only a host
  // that fills its buffer beforehand can notice this.
  EXPECT_TRUE(std::all_of(answer.data.begin(), answer.data.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(EmulatorReadCd, BufferShorterThanTheTransferTakesWhatFits) {
  const auto disc = MixedDisc();
  VirtualDrive drive(disc);
  // Two frames are 4704 bytes, so the 3000-byte buffer ends 648 bytes into the second one. The
  // status stays good.
  const Answer answer = Send(drive, ReadCdBlock(0, 2, 0x10), 3000);
  ASSERT_TRUE(answer.Good());
  EXPECT_EQ(answer.transferred, 3000u);
  EXPECT_TRUE(answer.data == StreamBytes(*disc, 0, 3000));
}

TEST(EmulatorReadCd, FramesBetweenSessionsCannotBeRead) {
  const auto disc = DiscImage::Synthetic({.tracks = {{.frames = 3000}, {.frames = 2000, .data = true, .session = 2}}});
  ASSERT_EQ(disc->Tracks()[1].start, 3000 + kSessionGapFrames);
  VirtualDrive drive(disc);
  // Frames 2990 to 3009 include ten of the gap, and that is enough to refuse the read; the next
  // one ends at 2999 and succeeds.
  EXPECT_EQ(FormatSense(Send(drive, ReadCdBlock(2990, 20, 0x10), 20 * 2352).sense), "05/21/00");
  EXPECT_TRUE(Send(drive, ReadCdBlock(2990, 10, 0x10), 10 * 2352).Good());
}

// Jitter: a read of [s, s+n) starting in the range returns the stream from s * 2352 + shift.
TEST(EmulatorFaultPlan, JitterShiftsTheFirstReadsThatStartInItsRange) {
  const auto disc = MixedDisc();
  FaultPlan faults;
  faults.jitter.push_back({.firstFrame = 100, .endFrame = 200, .shiftBytes = 8, .reads = 2});
  faults.jitter.push_back({.firstFrame = 300, .endFrame = 301, .shiftBytes = -588});
  VirtualDrive drive(disc, {}, faults);
  struct Case {
    std::int32_t first;
    std::int64_t expectedStart;
  };
  // The read from 99 runs into the range but starts before it, so it is neither shifted nor
  // counted. The reads from 150 and 199 use up the two shifts, and the second read from 150 comes
  // back in place. The entry for frame 300 sets no number of reads and shifts both of them.
  for (const Case& c : {Case{99, 99 * 2352}, Case{150, 150 * 2352 + 8}, Case{199, 199 * 2352 + 8},
                        Case{150, 150 * 2352}, Case{300, 300 * 2352 - 588}, Case{300, 300 * 2352 - 588}}) {
    const Answer answer = Send(drive, ReadCdBlock(c.first, 4, 0x10), 4 * 2352);
    ASSERT_TRUE(answer.Good());
    EXPECT_TRUE(answer.data == StreamBytes(*disc, c.expectedStart, 4 * 2352)) << "read from " << c.first;
  }
}

TEST(EmulatorFaultPlan, ReadErrorFailsTheFirstAttemptsAndDeliversTheFramesBeforeIt) {
  const auto disc = MixedDisc();
  FaultPlan faults;
  faults.readErrors.push_back({.firstFrame = 505, .endFrame = 506, .failingAttempts = 2, .sense = {0x03, 0x11, 0x05}});
  // With no number of attempts and no sense given, this entry fails all five reads below, with
  // 03/11/00.
  faults.readErrors.push_back({.firstFrame = 900, .endFrame = 902});
  VirtualDrive drive(disc, {}, faults);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Answer failed = Send(drive, ReadCdBlock(500, 10, 0x10), 10 * 2352);
    EXPECT_EQ(FormatSense(failed.sense), "03/11/05");
    // The bad frame is 505 and the read starts at 500, so five good frames arrive before the
    // error.
    EXPECT_EQ(failed.transferred, 5u * 2352);
    EXPECT_TRUE(std::equal(failed.data.begin(), failed.data.begin() + 5 * 2352,
                           StreamBytes(*disc, 500 * 2352, 5 * 2352).begin()));
  }
  EXPECT_TRUE(Send(drive, ReadCdBlock(500, 10, 0x10), 10 * 2352).Good());
  EXPECT_TRUE(Send(drive, ReadCdBlock(890, 10, 0x10), 10 * 2352).Good());  // ends before the bad frames
  for (int attempt = 0; attempt < 5; ++attempt) {
    EXPECT_EQ(FormatSense(Send(drive, ReadCdBlock(901, 1, 0x10), 2352).sense), "03/11/00");
  }
}

TEST(EmulatorFaultPlan, ShortTransferMovesFewerBytesWithGoodStatus) {
  FaultPlan faults;
  faults.shortTransfers.push_back({.opcode = 0xBE, .maxBytes = 2352, .times = 1});
  VirtualDrive drive(MixedDisc(), {}, faults);
  const Answer shortened = Send(drive, ReadCdBlock(0, 3, 0x10), 3 * 2352, 0xFF);
  ASSERT_TRUE(shortened.Good());
  EXPECT_EQ(shortened.transferred, 2352u);
  // Byte 2352 is the first one past the shortened transfer and still holds the fill. As the status
  // is good, the transferred count is the host's only sign of the loss.
  EXPECT_EQ(shortened.data[2352], 0xFF);
  EXPECT_EQ(Send(drive, ReadCdBlock(0, 3, 0x10), 3 * 2352).transferred, 3u * 2352);
}

TEST(EmulatorFaultPlan, FailingCommandFailsTheGivenNumberOfTimes) {
  FaultPlan faults;
  // Opcode 0x00 is TEST UNIT READY, so the count applies to commands that move no data too. The
  // third one succeeds.
  faults.failingCommands.push_back({.opcode = 0x00, .sense = {0x06, 0x28, 0x00}, .times = 2});
  VirtualDrive drive(MixedDisc(), {}, faults);
  EXPECT_EQ(FormatSense(Send(drive, {0, 0, 0, 0, 0, 0}).sense), "06/28/00");
  EXPECT_EQ(FormatSense(Send(drive, {0, 0, 0, 0, 0, 0}).sense), "06/28/00");
  EXPECT_TRUE(Send(drive, {0, 0, 0, 0, 0, 0}).Good());
}

TEST(EmulatorSimulatedSpeed, ReadsTakeTheirTimeOnTheDrivesClock) {
  auto clock = std::make_shared<ManualClock>();
  DriveProfile profile;
  profile.simulatedReadSpeed = 4;
  // The test keeps its own handle on the clock the drive uses. No real time enters the result, so
  // the durations can be compared exactly.
  VirtualDrive drive(MixedDisc(), profile, {}, clock);
  const auto before = clock->Now();
  ASSERT_TRUE(Send(drive, ReadCdBlock(0, 300, 0x10), 300 * 2352).Good());
  EXPECT_EQ(clock->Now() - before, std::chrono::seconds(1));  // 300 frames at 4 x 75 frames/s
  // SET CD SPEED takes kilobytes per second in bytes 2 and 3, and 176 is single speed. The 75
  // frames that follow then take one second, which brings the total to two; the command itself
  // adds nothing.
  ASSERT_TRUE(Send(drive, {0xBB, 0, 0, 176, 0, 0, 0, 0, 0, 0, 0, 0}).Good());  // down to single speed
  ASSERT_TRUE(Send(drive, ReadCdBlock(0, 75, 0x10), 75 * 2352).Good());
  EXPECT_EQ(clock->Now() - before, std::chrono::seconds(2));
}

TEST(EmulatorCommandLog, RecordsEveryBlockAndTheBytesMoved) {
  VirtualDrive drive(MixedDisc());
  Send(drive, {0x00, 0, 0, 0, 0, 0});
  Send(drive, ReadCdBlock(0, 12, 0x10), 12 * 2352);
  // Frame 9999 is off the disc. The refused read must be logged like the others, with its status
  // and sense.
  Send(drive, ReadCdBlock(9999, 1, 0x10), 2352);
  SelectBlockLength(drive, 2352);
  const auto entries = drive.Log().Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Block(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(entries[1].Block(), ReadCdBlock(0, 12, 0x10));
  EXPECT_EQ(entries[1].transferred, 12u * 2352);
  EXPECT_EQ(entries[2].status, platform::kScsiStatusCheckCondition);
  EXPECT_EQ(FormatSense(entries[2].sense), "05/21/00");
  EXPECT_TRUE(entries[3].dataOut);
  // The MODE SELECT data is a 4-byte header giving a descriptor length of 8, then the block
  // descriptor, whose last three bytes are the block length: 0x000930 is 2352.
  EXPECT_EQ(entries[3].DataOut(), (std::vector<std::uint8_t>{0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30}));
  // The sum covers both READ CD commands, and the refused one adds nothing to it.
  EXPECT_EQ(drive.Log().BytesTransferred(0xBE), 12u * 2352);
  drive.Log().Clear();
  EXPECT_EQ(drive.Log().Size(), 0u);
}

}  // namespace
}  // namespace pelorin::emulator::testing
