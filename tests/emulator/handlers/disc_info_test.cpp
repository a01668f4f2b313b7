// READ TOC, READ DISC INFORMATION and READ TRACK INFORMATION of a known disc.
#include <gtest/gtest.h>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

std::vector<std::uint8_t> Head(const Answer& answer) {
  return {answer.data.begin(), answer.data.begin() + answer.transferred};
}

TEST(EmulatorReadToc, FormatZeroInLbaAndMsf) {
  VirtualDrive drive(MixedDisc());
  const Answer lba = Send(drive, {0x43, 0x00, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 804);
  ASSERT_TRUE(lba.Good());
  EXPECT_EQ(Head(lba), (std::vector<std::uint8_t>{
                           0x00, 0x22, 1, 3,                          // length 34, tracks 1 to 3
                           0, 0x10, 1, 0, 0x00, 0x00, 0x00, 0x00,     // track 1 at 0
                           0, 0x12, 2, 0, 0x00, 0x00, 0x08, 0x66,     // track 2 at 2150, copy permitted
                           0, 0x14, 3, 0, 0x00, 0x00, 0x0E, 0x42,     // track 3 at 3650, data
                           0, 0x14, 0xAA, 0, 0x00, 0x00, 0x12, 0x2A}));  // lead-out at 4650
  const Answer msf = Send(drive, {0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 804);
  ASSERT_TRUE(msf.Good());
  EXPECT_EQ(Head(msf), (std::vector<std::uint8_t>{
                           0x00, 0x22, 1, 3,
                           0, 0x10, 1, 0, 0, 0, 2, 0,        // 150 frames: 00:02:00
                           0, 0x12, 2, 0, 0, 0, 30, 50,      // 2300: 00:30:50
                           0, 0x14, 3, 0, 0, 0, 50, 50,      // 3800: 00:50:50
                           0, 0x14, 0xAA, 0, 0, 1, 4, 0}));  // 4800: 01:04:00
}

TEST(EmulatorReadToc, StartingTrackAndAllocationLength) {
  VirtualDrive drive(MixedDisc());
  const Answer fromTwo = Send(drive, {0x43, 0, 0, 0, 0, 0, 2, 0x03, 0x24, 0}, 804);
  EXPECT_EQ(fromTwo.transferred, 4u + 3 * 8);
  EXPECT_EQ(fromTwo.data[6], 2);
  const Answer leadOut = Send(drive, {0x43, 0, 0, 0, 0, 0, 0xAA, 0x03, 0x24, 0}, 804);
  EXPECT_EQ(leadOut.transferred, 12u);
  EXPECT_EQ(leadOut.data[6], 0xAA);
  const Answer header = Send(drive, {0x43, 0, 0, 0, 0, 0, 0, 0, 4, 0}, 804);
  EXPECT_EQ(Head(header), (std::vector<std::uint8_t>{0x00, 0x22, 1, 3}));  // the length of the whole reply
}

TEST(EmulatorReadToc, SessionsAndAtip) {
  const auto disc = DiscImage::Synthetic(
      {.tracks = {{.frames = 3000}, {.frames = 3000}, {.frames = 2000, .data = true, .session = 2}},
       .recordable = true});
  VirtualDrive drive(disc);
  const Answer session = Send(drive, {0x43, 0, 1, 0, 0, 0, 0, 0, 12, 0}, 12);
  EXPECT_EQ(Head(session), (std::vector<std::uint8_t>{0, 10, 1, 2, 0, 0x14, 3, 0, 0x00, 0x00, 0x43, 0xF8}));
  const Answer atip = Send(drive, {0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 0x20, 0}, 32);
  ASSERT_TRUE(atip.Good());
  EXPECT_EQ(atip.transferred, 28u);
  EXPECT_EQ(atip.data[1], 26);
  const Answer info = Send(drive, {0x51, 0, 0, 0, 0, 0, 0, 0, 0x86, 0}, 134);
  EXPECT_EQ(info.transferred, 34u);
  EXPECT_EQ(info.data[4], 2);  // sessions
  EXPECT_EQ(info.data[5], 3);  // first track of the last session
  EXPECT_EQ(info.data[6], 3);  // last track
}

// The packs were worked out apart from the emulator, their CRCs with Python's binascii.crc_hqx,
// inverted. The disc title runs over three packs (character positions 0, 12 and 15 for "15 or
// more"); track 2 has no title, an empty string.
TEST(EmulatorReadToc, CdTextPacksAndTheirSizeInformation) {
  const auto disc = DiscImage::Synthetic({.tracks = {{.frames = 100, .text = {.title = "One"}}, {.frames = 100}},
                                          .metadata = {.text = {.title = "An Album Title of Some Length"}}});
  VirtualDrive drive(disc);
  const Answer answer = Send(drive, {0x43, 0x00, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0}, 4612);
  ASSERT_TRUE(answer.Good());
  EXPECT_EQ(Head(answer), (std::vector<std::uint8_t>{
      0x00, 0x6E, 0x00, 0x00,  // 110 bytes follow: two reserved, six packs
      0x80, 0x00, 0x00, 0x00, 0x41, 0x6E, 0x20, 0x41, 0x6C, 0x62, 0x75, 0x6D, 0x20, 0x54, 0x69, 0x74, 0x52, 0xB5,
      0x80, 0x00, 0x01, 0x0C, 0x6C, 0x65, 0x20, 0x6F, 0x66, 0x20, 0x53, 0x6F, 0x6D, 0x65, 0x20, 0x4C, 0x27, 0xEC,
      0x80, 0x00, 0x02, 0x0F, 0x65, 0x6E, 0x67, 0x74, 0x68, 0x00, 0x4F, 0x6E, 0x65, 0x00, 0x00, 0x00, 0xAF, 0xC1,
      // ISO 8859-1, tracks 1 to 2, three title packs, three of size information, last sequence 5, English
      0x8F, 0x00, 0x03, 0x00, 0x00, 0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCD, 0x81,
      0x8F, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x05, 0x00, 0x00, 0x00, 0x8F, 0x5A,
      0x8F, 0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1C, 0x80}));
  const Answer header = Send(drive, {0x43, 0x00, 0x05, 0, 0, 0, 0, 0x00, 0x04, 0}, 4612);
  EXPECT_EQ(Head(header), (std::vector<std::uint8_t>{0x00, 0x6E, 0x00, 0x00}));  // the length of the whole reply
}

// As drives answer for a disc without CD-Text: GOOD, and a header that announces no packs.
TEST(EmulatorReadToc, NoCdTextIsAnEmptyList) {
  VirtualDrive drive(MixedDisc());
  const Answer answer = Send(drive, {0x43, 0x00, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0}, 4612);
  ASSERT_TRUE(answer.Good());
  EXPECT_EQ(Head(answer), (std::vector<std::uint8_t>{0x00, 0x02, 0x00, 0x00}));
}

TEST(EmulatorReadTrackInformation, ByTrackSessionAndAddress) {
  VirtualDrive drive(MixedDisc());
  struct Case {
    std::uint8_t type;
    std::uint32_t number;
    std::uint8_t track;
    std::uint8_t mode;
    std::uint32_t start;
    std::uint32_t size;
  };
  for (const Case& c : {Case{1, 2, 2, 0x02, 2150, 1500}, Case{1, 3, 3, 0x04, 3650, 1000}, Case{2, 1, 1, 0x00, 0, 2000},
                        Case{0, 2100, 2, 0x02, 2150, 1500}}) {
    const Answer answer = Send(drive, {0x52, c.type, static_cast<std::uint8_t>(c.number >> 24),
                                       static_cast<std::uint8_t>(c.number >> 16), static_cast<std::uint8_t>(c.number >> 8),
                                       static_cast<std::uint8_t>(c.number), 0, 0, 0x24, 0},
                               36);
    ASSERT_TRUE(answer.Good());
    EXPECT_EQ(answer.transferred, 36u);
    EXPECT_EQ(answer.data[2], c.track);
    EXPECT_EQ(answer.data[5], c.mode);
    EXPECT_EQ(Head(answer)[8] << 24 | answer.data[9] << 16 | answer.data[10] << 8 | answer.data[11], c.start);
    EXPECT_EQ(answer.data[24] << 24 | answer.data[25] << 16 | answer.data[26] << 8 | answer.data[27], c.size);
  }
}

}  // namespace
}  // namespace pelorin::emulator::testing
