// The sub-channel READ CD appends to each frame: Q frames through pregaps, index changes and
// codes, with their CRCs; raw P-W against formatted Q; where it goes in the reply; the
// selections a profile refuses; and Q frames damaged on the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"
#include "emulator/sheet_fixture.h"

namespace pelorin::emulator::testing {
namespace {

// Sends READ CD blocks with a sub-channel selection to an emulated drive and checks the bytes that
// come back. FormattedQ is the common path: it reads one frame's Q without the main channel. Two
// tests hold its result against fixed tables, and the later ones then use it as their reference
// for raw sub-channel data, for longer replies and for damaged discs. QOfRaw brings raw data into
// the same 12-byte form, so the two selections can be compared directly. Capabilities and faults
// are set before the drive is built from them.
constexpr std::uint8_t kRawPw = 0x01;
constexpr std::uint8_t kFormattedQ = 0x02;
constexpr std::uint8_t kCorrectedRw = 0x04;
// These are capability bits, not selections: kReadsRw has the same value as kCorrectedRw but
// belongs in the profile, not in the command. The profile's array starts at page byte 2, so byte 5
// is capabilities[3].
constexpr std::uint8_t kReadsRw = 0x04;       // capabilities page byte 5
constexpr std::uint8_t kCorrectsRw = 0x08;
constexpr std::uint8_t kC2Pointers = 0x10;

using QBytes = std::array<std::uint8_t, 12>;

// The formatted Q of one frame, asked for without the main channel, as a host that looks for
// index changes does.
QBytes FormattedQ(VirtualDrive& drive, std::int32_t lba) {
  // Field byte 0x00 leaves out the main channel, so the reply is the 16-byte Q block alone. The
  // buffer starts out as 0xEE, so the zeros expected in bytes 12 to 15 must have been written by
  // the drive.
  const Answer answer = Send(drive, ReadCdBlock(lba, 1, 0x00, 0, kFormattedQ), 16, 0xEE);
  EXPECT_TRUE(answer.Good()) << FormatSense(answer.sense) << " at " << lba;
  EXPECT_EQ(answer.transferred, 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(answer.data.begin() + 12, answer.data.end()), std::vector<std::uint8_t>(4, 0));
  QBytes q = {};
  std::copy_n(answer.data.begin(), q.size(), q.begin());
  return q;
}

// Each raw byte holds one bit of each of the eight channels, with Q in bit 6, so 96 bytes give 96
// Q bits, the highest bit of each Q byte first. If only raw[7] is 0x40, q[0] becomes 0x01. The
// pointer must have 96 readable bytes behind it.
QBytes QOfRaw(const std::uint8_t* raw) {
  QBytes q = {};
  for (std::size_t i = 0; i < 96; ++i) q[i / 8] = static_cast<std::uint8_t>(q[i / 8] << 1 | (raw[i] >> 6 & 1));
  return q;
}

struct QCase {
  std::int32_t lba;
  const char* what;
  QBytes q;
};

// The expected frames were worked out apart from the emulator, their CRCs with Python's
// binascii.crc_hqx (x^16 + x^12 + x^5 + 1 from zero), inverted.
TEST(EmulatorQSubChannel, PositionsAndCodesThroughASheet) {
  TempFolder folder;
  VirtualDrive drive(FixtureSheet(folder, "indexes_and_codes", 600));
  // Byte 0 is control and mode; in mode 1 there follow track, index, time in the track, a zero,
  // absolute time and the CRC, with times in BCD. Frame 299 is 149 frames after INDEX 01 at 150,
  // so 00:01:74, and its absolute time is 299 + 150 = 449 frames, 00:05:74. In a pregap the track
  // time counts down: frame 300 is 50 frames before 350. Code frames carry only the absolute frame
  // number, in byte 9.
  const QCase cases[] = {
      {0, "hidden track: track 1, index 0, 00:02:00 to go, absolute 00:02:00",
       {0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x96, 0xBB}},
      {75, "catalogue number, AFRAME 00", {0x02, 0x40, 0x06, 0x38, 0x13, 0x33, 0x93, 0x10, 0x00, 0x00, 0x1C, 0x3F}},
      {149, "last frame of the hidden track: 00:00:01 to go",
       {0x01, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x03, 0x74, 0xBA, 0x88}},
      {150, "INDEX 01 of track 1", {0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0xF0, 0x8E}},
      {299, "last frame of track 1", {0x01, 0x01, 0x01, 0x00, 0x01, 0x74, 0x00, 0x00, 0x05, 0x74, 0x2C, 0x8C}},
      {300, "pregap of track 2, copy permitted", {0x21, 0x02, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x06, 0x00, 0xD0, 0x44}},
      {325, "an ISRC frame's place, but the pregap carries no ISRC",
       {0x21, 0x02, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0x06, 0x25, 0x9A, 0x52}},
      {350, "INDEX 01 of track 2", {0x21, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x50, 0xD8, 0x50}},
      {375, "catalogue number in track 2", {0x22, 0x40, 0x06, 0x38, 0x13, 0x33, 0x93, 0x10, 0x00, 0x00, 0x25, 0x32}},
      {400, "INDEX 02 of track 2, the time running on", {0x21, 0x02, 0x02, 0x00, 0x00, 0x50, 0x00, 0x00, 0x07, 0x25, 0x18, 0x14}},
      {425, "ISRC of track 2, AFRAME 50", {0x23, 0x5D, 0x24, 0x69, 0x54, 0x67, 0x00, 0x14, 0x90, 0x50, 0x1C, 0x7A}},
      {475, "a catalogue frame's place, but track 3 begins there",
       {0x01, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x25, 0x07, 0x43}},
      {575, "catalogue number in track 3, AFRAME 50", {0x02, 0x40, 0x06, 0x38, 0x13, 0x33, 0x93, 0x10, 0x00, 0x50, 0x46, 0xCA}},
  };
  for (const QCase& c : cases) EXPECT_EQ(FormattedQ(drive, c.lba), c.q) << c.lba << ": " << c.what;
}

TEST(EmulatorQSubChannel, PregapOfASyntheticDiscAndADataTrack) {
  VirtualDrive drive(MixedDisc());
  // The pregap is 150 frames long, so its countdown runs from 00:02:00 at 2000 to 00:00:01 at
  // 2149, and INDEX 01 starts again from zero. Control is 2 on the audio track and 4 on the data
  // track, the high digit of byte 0.
  const QCase cases[] = {
      {2000, "pregap of track 2: 00:02:00 to go", {0x21, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x28, 0x50, 0x31, 0x2A}},
      {2149, "00:00:01 to go", {0x21, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x30, 0x49, 0x19, 0xF9}},
      {2150, "INDEX 01", {0x21, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x50, 0x77, 0x63}},
      {3700, "data track", {0x41, 0x03, 0x01, 0x00, 0x00, 0x50, 0x00, 0x00, 0x51, 0x25, 0xD4, 0x4C}},
  };
  for (const QCase& c : cases) EXPECT_EQ(FormattedQ(drive, c.lba), c.q) << c.lba << ": " << c.what;
}

// Bit 6 of the 96 raw bytes is the Q frame, bit 7 the pause flag of index 0; R to W are empty.
TEST(EmulatorRawSubChannel, CarriesTheQFrameAndThePauseFlag) {
  DriveProfile profile;
  // Without this bit the raw selection is refused with 05/24/00, as the test of refused selections
  // checks.
  profile.capabilities[3] |= kReadsRw;
  TempFolder folder;
  const auto disc = FixtureSheet(folder, "indexes_and_codes", 600);
  VirtualDrive drive(disc, profile);
  struct Range {
    std::int32_t first;
    std::uint32_t frames;
  };
  // The ranges cross INDEX 01 at 150 and at 350, so the pause flag is seen both set and clear; the
  // second also takes in the catalogue number at 375, a Q frame that holds no track position.
  for (const Range range : {Range{140, 20}, Range{340, 40}}) {
    const Answer raw = Send(drive, ReadCdBlock(range.first, range.frames, 0x00, 0, kRawPw), range.frames * 96, 0xEE);
    ASSERT_TRUE(raw.Good()) << FormatSense(raw.sense);
    ASSERT_EQ(raw.transferred, range.frames * 96);
    for (std::uint32_t i = 0; i < range.frames; ++i) {
      const std::int32_t lba = range.first + static_cast<std::int32_t>(i);
      const std::uint8_t* bytes = raw.data.data() + i * 96;
      EXPECT_EQ(QOfRaw(bytes), FormattedQ(drive, lba)) << "at " << lba;
      const bool pause = disc->TrackAt(lba)->IndexAt(lba) == 0;
      EXPECT_TRUE(std::all_of(bytes, bytes + 96, [pause](std::uint8_t b) { return (b >> 7 == 1) == pause; })) << lba;
      EXPECT_TRUE(std::all_of(bytes, bytes + 96, [](std::uint8_t b) { return (b & 0x3F) == 0; })) << lba;
    }
  }
}

// Main channel, then the error field, then the sub-channel, frame after frame.
TEST(EmulatorReadCdSubChannel, FollowsTheMainChannelAndTheErrorField) {
  DriveProfile profile;
  profile.capabilities[3] |= kC2Pointers;
  const auto disc = MixedDisc();
  VirtualDrive drive(disc, profile);
  struct Case {
    std::int32_t lba;
    std::uint8_t fields;
    std::size_t mainFrom;  // where in the raw frame the main channel starts
    std::size_t mainBytes;
    std::size_t errorBytes;
  };
  // Field bit 0x02 adds 294 bytes of C2 pointers, and 0x04 adds 296, two block error bytes more.
  // The strides are therefore 2352 + 0 + 16 = 2368, 2352 + 294 + 16 = 2662 and 2048 + 296 + 16 =
  // 2360. The second case runs from the pregap into INDEX 01 at 2150; the third starts 16 bytes
  // into the raw frame, past sync and header.
  for (const Case& c : {Case{1990, 0x10, 0, 2352, 0}, Case{2148, 0xF8 | 0x02, 0, 2352, 294},
                        Case{3700, 0x10 | 0x04, 16, 2048, 296}}) {
    const std::size_t stride = c.mainBytes + c.errorBytes + 16;
    const Answer answer = Send(drive, ReadCdBlock(c.lba, 3, c.fields, 0, kFormattedQ), static_cast<std::uint32_t>(3 * stride));
    ASSERT_TRUE(answer.Good()) << FormatSense(answer.sense);
    ASSERT_EQ(answer.transferred, 3 * stride);
    for (std::int32_t i = 0; i < 3; ++i) {
      const auto at = answer.data.begin() + static_cast<std::ptrdiff_t>(i * stride);
      const auto frame = StreamBytes(*disc, (c.lba + i) * 2352LL, 2352);
      EXPECT_TRUE(std::equal(at, at + static_cast<std::ptrdiff_t>(c.mainBytes), frame.begin() + static_cast<std::ptrdiff_t>(c.mainFrom)));
      QBytes q = {};
      std::copy_n(at + static_cast<std::ptrdiff_t>(c.mainBytes + c.errorBytes), q.size(), q.begin());
      EXPECT_EQ(q, FormattedQ(drive, c.lba + i)) << "at " << c.lba + i;
    }
  }
}

TEST(EmulatorReadCdSubChannel, SelectionsTheProfileCannotGiveAreRefused) {
  struct Case {
    std::uint8_t byte5;
    std::uint8_t selection;
    std::uint32_t subChannelBytes;  // 0: refused with 05/24/00
  };
  // Formatted Q needs neither capability bit, raw P-W needs kReadsRw, and corrected R-W is still
  // refused when kReadsRw stands alone. The other selections stay refused even with both bits set.
  for (const Case& c : {Case{0, kFormattedQ, 16}, Case{0, kRawPw, 0}, Case{kReadsRw, kRawPw, 96},
                        Case{kReadsRw, kCorrectedRw, 0}, Case{kReadsRw | kCorrectsRw, kCorrectedRw, 96},
                        Case{kReadsRw | kCorrectsRw, 3, 0}, Case{kReadsRw | kCorrectsRw, 5, 0},
                        Case{kReadsRw | kCorrectsRw, 6, 0}, Case{kReadsRw | kCorrectsRw, 7, 0}}) {
    DriveProfile profile;
    profile.capabilities[3] = static_cast<std::uint8_t>(profile.capabilities[3] | c.byte5);
    VirtualDrive drive(MixedDisc(), profile);
    // The buffer has room for the longest reply, so the transferred count shows the size the drive
    // chose: 2352 + 16 = 2368 for formatted Q, 2352 + 96 = 2448 for the 96-byte selections.
    const Answer answer = Send(drive, ReadCdBlock(100, 1, 0x10, 0, c.selection), 2352 + 96, 0xEE);
    const std::string what = "byte 5 " + std::to_string(c.byte5) + ", selection " + std::to_string(c.selection);
    if (c.subChannelBytes == 0) {
      EXPECT_EQ(FormatSense(answer.sense), "05/24/00") << what;
      continue;
    }
    ASSERT_TRUE(answer.Good()) << what;
    EXPECT_EQ(answer.transferred, 2352 + c.subChannelBytes) << what;
    if (c.selection == kCorrectedRw) {  // nothing in R to W on these discs
      EXPECT_TRUE(std::all_of(answer.data.begin() + 2352, answer.data.begin() + 2352 + 96, [](std::uint8_t b) { return b == 0; }));
    }
  }
}

// Damage is on the disc: the same frames read bad every time, through either selection, and
// only their CRC differs from a clean disc's.
TEST(EmulatorQSubChannel, DamagedFramesCarryACrcThatDoesNotMatch) {
  const auto disc = MixedDisc();
  DriveProfile profile;
  profile.capabilities[3] |= kReadsRw;
  FaultPlan faults;
  // Counting by three from the first frame, with the end excluded, hits 100, 103, 106 and 109. The
  // loop below also covers two clean frames on either side, 98 and 99, 110 and 111.
  faults.badQCrc.push_back({.firstFrame = 100, .endFrame = 110, .every = 3});
  VirtualDrive damaged(disc, profile, faults);
  VirtualDrive clean(disc);
  const Answer raw = Send(damaged, ReadCdBlock(98, 14, 0x00, 0, kRawPw), 14 * 96);
  ASSERT_TRUE(raw.Good());
  for (std::int32_t lba = 98; lba < 112; ++lba) {
    const QBytes bad = FormattedQ(damaged, lba);
    const QBytes good = FormattedQ(clean, lba);
    const bool hit = lba == 100 || lba == 103 || lba == 106 || lba == 109;
    // The first ten bytes are the Q data and must survive the damage; bytes 10 and 11 are the CRC
    // and must differ exactly on the hit frames.
    EXPECT_TRUE(std::equal(bad.begin(), bad.begin() + 10, good.begin())) << lba;
    EXPECT_EQ(bad[10] == good[10] && bad[11] == good[11], !hit) << lba;
    EXPECT_EQ(FormattedQ(damaged, lba), bad) << lba;
    EXPECT_EQ(QOfRaw(raw.data.data() + (lba - 98) * 96), bad) << lba;
  }
}

}  // namespace
}  // namespace pelorin::emulator::testing
