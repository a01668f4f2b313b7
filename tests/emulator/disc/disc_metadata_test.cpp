// What a disc says about itself: its catalogue number and ISRCs through READ SUB-CHANNEL, the
// index it is at, and the codes and texts that sheets and synthetic layouts give it.
#include <gtest/gtest.h>

#include <string>

#include "emulator/drive_fixture.h"
#include "emulator/mechanism/clock.h"
#include "emulator/scsi_exchange.h"
#include "emulator/sheet_fixture.h"

namespace pelorin::emulator::testing {
namespace {

std::shared_ptr<const DiscImage> SyntheticWithCodes() {
  return DiscImage::Synthetic({.tracks = {{.frames = 1000, .isrc = "USRC17607839"}, {.frames = 1000, .data = true}},
                               .metadata = {.catalog = "0123456789012"}});
}

std::vector<std::uint8_t> Ascii(const std::string& text) { return {text.begin(), text.end()}; }

TEST(EmulatorReadSubChannel, CatalogueNumberAndIsrcWithTheirValidBits) {
  TempFolder folder;
  const auto sheet = FixtureSheet(folder, "indexes_and_codes", 600);
  struct Case {
    std::shared_ptr<const DiscImage> disc;
    std::uint8_t format;
    std::uint8_t track;
    std::vector<std::uint8_t> block;  // bytes 4 to 8 of the reply
    std::string code;                 // bytes 9 on, the rest zero
  };
  const Case cases[] = {
      {sheet, 2, 0, {0x02, 0, 0, 0, 0x80}, "4006381333931"},
      {sheet, 3, 2, {0x03, 0x12, 2, 0, 0x80}, "GBAYE6700149"},
      {sheet, 3, 1, {0x03, 0x10, 1, 0, 0x00}, ""},  // a track without one
      {SyntheticWithCodes(), 2, 0, {0x02, 0, 0, 0, 0x80}, "0123456789012"},
      {SyntheticWithCodes(), 3, 1, {0x03, 0x10, 1, 0, 0x80}, "USRC17607839"},
      {MixedDisc(), 2, 0, {0x02, 0, 0, 0, 0x00}, ""},
  };
  for (const Case& c : cases) {
    VirtualDrive drive(c.disc);
    // READ SUB-CHANNEL, SUBQ, the format, the track (for an ISRC), allocation length 24
    const Answer answer = Send(drive, {0x42, 0x00, 0x40, c.format, 0, 0, c.track, 0x00, 0x18, 0}, 24, 0xEE);
    ASSERT_TRUE(answer.Good()) << FormatSense(answer.sense);
    ASSERT_EQ(answer.transferred, 24u);
    std::vector<std::uint8_t> expected = {0x00, 0x15, 0x00, 20};  // no audio status; 20 bytes follow
    expected.insert(expected.end(), c.block.begin(), c.block.end());
    const auto code = Ascii(c.code);
    expected.insert(expected.end(), code.begin(), code.end());
    expected.resize(24, 0);
    EXPECT_EQ(answer.data, expected) << "format " << int{c.format} << ", track " << int{c.track};
  }
}

// Where a play has got to shows the index the Q sub-channel shows there, INDEX 02 included.
TEST(EmulatorReadSubChannel, CurrentPositionGivesTheLaterIndexes) {
  TempFolder folder;
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(FixtureSheet(folder, "indexes_and_codes", 600), {}, {}, clock);
  // PLAY AUDIO(12) from 390 for 60 frames
  ASSERT_TRUE(Send(drive, {0xA5, 0, 0, 0, 0x01, 0x86, 0, 0, 0, 60, 0, 0}).Good());
  for (const auto& [after, index] : {std::pair{std::chrono::milliseconds(0), 1}, std::pair{std::chrono::milliseconds(200), 2}}) {
    clock->Advance(after);
    const Answer answer = Send(drive, {0x42, 0x00, 0x40, 0x01, 0, 0, 0, 0x00, 0x10, 0}, 16);
    ASSERT_TRUE(answer.Good());
    EXPECT_EQ(answer.data[6], 2);
    EXPECT_EQ(answer.data[7], index);
  }
}

TEST(EmulatorCueSheet, CodesAndTextsReachTheDisc) {
  TempFolder folder;
  folder.WriteBytes("album.bin", std::vector<std::uint8_t>(300 * 2352, 0));
  std::string error;
  const auto disc = DiscImage::FromCueSheet(folder.Write("album.cue",
                                                         "CATALOG 0000000000000\n"
                                                         "PERFORMER \"The Band\"\n"
                                                         "TITLE \"Caf\xC3\xA9 Songs\"\n"
                                                         "FILE \"album.bin\" BINARY\n"
                                                         "  TRACK 01 AUDIO\n"
                                                         "    TITLE One\n"
                                                         "    ISRC NLA000000001\n"
                                                         "    INDEX 01 00:00:00\n"
                                                         "  TRACK 02 AUDIO\n"
                                                         "    TITLE \"Two\"\n"
                                                         "    PERFORMER \"A Guest\"\n"
                                                         "    SONGWRITER \"Someone\"\n"
                                                         "    INDEX 01 00:02:00\n"),
                                            error);
  ASSERT_NE(disc, nullptr) << error;
  EXPECT_EQ(disc->Metadata().catalog, "0000000000000");
  EXPECT_EQ(disc->Metadata().text.title, "Caf\xC3\xA9 Songs");
  EXPECT_EQ(disc->Metadata().text.performer, "The Band");
  const auto& tracks = disc->Tracks();
  EXPECT_EQ(tracks[0].isrc, "NLA000000001");
  EXPECT_EQ(tracks[0].text.title, "One");
  EXPECT_EQ(tracks[0].text.performer, "");
  EXPECT_EQ(tracks[1].isrc, "");
  EXPECT_EQ(tracks[1].text.title, "Two");
  EXPECT_EQ(tracks[1].text.performer, "A Guest");
  EXPECT_EQ(tracks[1].text.songwriter, "Someone");
}

TEST(EmulatorSyntheticDisc, CodesAndTextsAreChecked) {
  struct Case {
    SyntheticLayout layout;
    const char* error;
  };
  const std::string tooLong(1100, 'x');
  const Case cases[] = {
      {{.tracks = {{.frames = 10}}, .metadata = {.catalog = "012345678901"}}, "bad catalog number '012345678901'"},
      {{.tracks = {{.frames = 10, .isrc = "US-RC1-76-07839"}}}, "bad ISRC 'US-RC1-76-07839'"},
      {{.tracks = {{.frames = 10, .isrc = "usrc17607839"}}}, "bad ISRC 'usrc17607839'"},
      {{.tracks = {{.frames = 10, .text = {.title = "\xE6\x9D\xB1\xE4\xBA\xAC"}}}},
       "a track's text has a character CD-Text cannot carry"},
      {{.tracks = {{.frames = 10}}, .metadata = {.text = {.performer = "Tab\there"}}},
       "the disc's text has a character CD-Text cannot carry"},
      {{.tracks = {{.frames = 10, .text = {.title = tooLong}}, {.frames = 10, .text = {.title = tooLong}},
                   {.frames = 10, .text = {.title = tooLong}}}},
       "the CD-Text would take 279 packs, more than the 256 of a block"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(DiscImage::Synthetic(c.layout, &error), nullptr) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace pelorin::emulator::testing
