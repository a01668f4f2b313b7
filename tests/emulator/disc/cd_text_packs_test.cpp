// CD-Text through READ TOC format 5, decoded by libcdio's CD-Text reader: what a host that
// uses it sees of the texts of a sheet and of a synthetic disc.
#include <cdio/cdtext.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "emulator/drive/virtual_drive.h"
#include "emulator/scsi_exchange.h"
#include "emulator/sheet_fixture.h"

namespace pelorin::emulator::testing {
namespace {

using Decoded = std::unique_ptr<cdtext_t, decltype(&cdtext_destroy)>;

// READ TOC format 5 with room for a whole block; the packs follow the 4-byte header.
Decoded ReadAndDecode(VirtualDrive& drive) {
  Answer answer = Send(drive, {0x43, 0x00, 0x05, 0, 0, 0, 0, 0x12, 0x04, 0}, 4612);
  EXPECT_TRUE(answer.Good()) << FormatSense(answer.sense);
  EXPECT_EQ(static_cast<std::uint32_t>(answer.data[0] << 8 | answer.data[1]), answer.transferred - 2);
  Decoded decoded(cdtext_init(), cdtext_destroy);
  EXPECT_EQ(cdtext_data_init(decoded.get(), answer.data.data() + 4, answer.transferred - 4), 0);
  return decoded;
}

using Texts = std::map<std::pair<cdtext_field_t, int>, std::string>;  // (field, track) to text

struct Disc {
  const char* name;
  std::shared_ptr<const DiscImage> (*make)(const TempFolder& folder);
  int firstTrack;
  int lastTrack;
  Texts texts;  // the others are empty
};

std::shared_ptr<const DiscImage> Sheet(const TempFolder& folder) { return FixtureSheet(folder, "cd_text", 225); }

std::shared_ptr<const DiscImage> Synthetic(const TempFolder&) {
  const TextFields first = {.title = "First", .performer = "\xC3\x85sa Lindqvist", .songwriter = "Somebody"};
  const TextFields second = {.title = "Second", .performer = "\xC3\x85sa Lindqvist", .songwriter = "Somebody Else"};
  const TextFields last = {.title = "Last and \xC2\xBD", .performer = "Guests", .songwriter = "Somebody"};
  return DiscImage::Synthetic(
      {.tracks = {{.frames = 100, .text = first}, {.frames = 100, .text = second}, {.frames = 100, .text = last}},
       .metadata = {.text = {.title = "Made Up", .performer = "\xC3\x85sa Lindqvist", .songwriter = "Various"}}});
}

// A sheet cut from a longer disc: the texts keep the tracks' own numbers. The disc title fills
// the first pack, as libcdio counts the tracks of a pack's texts on from the pack's track
// number, and after the disc's text that would be 1.
std::shared_ptr<const DiscImage> FromTrackFour(const TempFolder& folder) {
  folder.WriteBytes("four.bin", std::vector<std::uint8_t>(200 * 2352, 0));
  std::string error;
  auto disc = DiscImage::FromCueSheet(folder.Write("four.cue",
                                                   "TITLE \"Four & Five\"\n"
                                                   "FILE \"four.bin\" BINARY\n"
                                                   "  TRACK 04 AUDIO\n"
                                                   "    TITLE \"Four\"\n"
                                                   "    INDEX 01 00:00:00\n"
                                                   "  TRACK 05 AUDIO\n"
                                                   "    TITLE \"Five\"\n"
                                                   "    INDEX 01 00:01:00\n"),
                                      error);
  EXPECT_NE(disc, nullptr) << error;
  return disc;
}

// libcdio 2.1 gives the place of an empty text to the next text that ends in the same pack, so
// these discs leave no text out before another in the same pack; the exact packs of one that
// does are in disc_info_test.cpp.
class EmulatorCdText : public ::testing::TestWithParam<Disc> {};

std::string DiscName(const ::testing::TestParamInfo<Disc>& param) { return param.param.name; }

TEST_P(EmulatorCdText, LibcdioReadsEveryText) {
  TempFolder folder;
  VirtualDrive drive(GetParam().make(folder));
  const Decoded decoded = ReadAndDecode(drive);
  EXPECT_EQ(cdtext_get_first_track(decoded.get()), GetParam().firstTrack);
  EXPECT_EQ(cdtext_get_last_track(decoded.get()), GetParam().lastTrack);
  EXPECT_EQ(cdtext_get_language(decoded.get()), CDTEXT_LANGUAGE_ENGLISH);
  std::vector<int> tracks = {0};
  for (int track = GetParam().firstTrack; track <= GetParam().lastTrack; ++track) tracks.push_back(track);
  for (const cdtext_field_t field : {CDTEXT_FIELD_TITLE, CDTEXT_FIELD_PERFORMER, CDTEXT_FIELD_SONGWRITER}) {
    for (const int track : tracks) {
      const char* text = cdtext_get_const(decoded.get(), field, static_cast<track_t>(track));
      const auto expected = GetParam().texts.find({field, track});
      EXPECT_EQ(text == nullptr ? "" : text, expected == GetParam().texts.end() ? "" : expected->second)
          << cdtext_field2str(field) << " of track " << track;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, EmulatorCdText,
    ::testing::Values(
        Disc{"sheet", Sheet, 1, 3,
             {{{CDTEXT_FIELD_TITLE, 0}, "Songs for a Long Afternoon"},
              {{CDTEXT_FIELD_PERFORMER, 0}, "The Quiet Ensemble"},
              {{CDTEXT_FIELD_TITLE, 1}, "Overture"},
              {{CDTEXT_FIELD_PERFORMER, 1}, "The Quiet Ensemble"},
              {{CDTEXT_FIELD_SONGWRITER, 1}, "Ana Ferreira"},
              {{CDTEXT_FIELD_TITLE, 2}, "Caf\xC3\xA9 au lait"},
              {{CDTEXT_FIELD_PERFORMER, 2}, "The Quiet Ensemble with a Guest Whose Name Is Long"},
              {{CDTEXT_FIELD_TITLE, 3}, "Coda"},
              {{CDTEXT_FIELD_PERFORMER, 3}, "The Quiet Ensemble"}}},
        Disc{"synthetic", Synthetic, 1, 3,
             {{{CDTEXT_FIELD_TITLE, 0}, "Made Up"},
              {{CDTEXT_FIELD_PERFORMER, 0}, "\xC3\x85sa Lindqvist"},
              {{CDTEXT_FIELD_SONGWRITER, 0}, "Various"},
              {{CDTEXT_FIELD_TITLE, 1}, "First"},
              {{CDTEXT_FIELD_PERFORMER, 1}, "\xC3\x85sa Lindqvist"},
              {{CDTEXT_FIELD_SONGWRITER, 1}, "Somebody"},
              {{CDTEXT_FIELD_TITLE, 2}, "Second"},
              {{CDTEXT_FIELD_PERFORMER, 2}, "\xC3\x85sa Lindqvist"},
              {{CDTEXT_FIELD_SONGWRITER, 2}, "Somebody Else"},
              {{CDTEXT_FIELD_TITLE, 3}, "Last and \xC2\xBD"},
              {{CDTEXT_FIELD_PERFORMER, 3}, "Guests"},
              {{CDTEXT_FIELD_SONGWRITER, 3}, "Somebody"}}},
        Disc{"from_track_four", FromTrackFour, 4, 5,
             {{{CDTEXT_FIELD_TITLE, 0}, "Four & Five"},
              {{CDTEXT_FIELD_TITLE, 4}, "Four"},
              {{CDTEXT_FIELD_TITLE, 5}, "Five"}}}),
    DiscName);

}  // namespace
}  // namespace pelorin::emulator::testing
