// CUE/BIN discs: the layout a sheet describes, read back bit for bit, and broken sheets.
#include <gtest/gtest.h>

#include <filesystem>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// Frames that differ from each other in every byte position, so that any misplaced frame shows.
std::vector<std::uint8_t> DistinctFrames(std::int32_t frames, std::uint8_t salt) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * 2352);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>((i / 2352) * 31 + (i % 251) + salt);
  }
  return bytes;
}

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& from, std::int32_t firstFrame,
            std::int32_t frames) {
  to.insert(to.end(), from.begin() + firstFrame * 2352, from.begin() + (firstFrame + frames) * 2352);
}

void AppendSilence(std::vector<std::uint8_t>& to, std::int32_t frames) {
  to.insert(to.end(), static_cast<std::size_t>(frames) * 2352, 0);
}

constexpr const char* kAlbumSheet =
    "REM a sheet as rippers write them\r\n"
    "CATALOG 0000000000000\r\n"
    "FILE \"album.bin\" BINARY\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"One\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    FLAGS DCP PRE\r\n"
    "    INDEX 00 00:02:00\r\n"
    "    INDEX 01 00:02:30\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    PREGAP 00:01:00\r\n"
    "    INDEX 01 00:04:00\r\n"
    "    POSTGAP 00:00:10\r\n"
    "  TRACK 04 MODE1/2352\r\n"
    "    INDEX 01 00:06:00\r\n";

class EmulatorAlbumSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = DistinctFrames(600, 3);
    folder_.WriteBytes("album.bin", bin_);
    std::string error;
    disc_ = DiscImage::FromCueSheet(folder_.Write("album.cue", kAlbumSheet), error);
    ASSERT_NE(disc_, nullptr) << error;
    // The disc as the sheet lays it out: PREGAP and POSTGAP are silence that the BIN lacks.
    Append(expected_, bin_, 0, 300);
    AppendSilence(expected_, 75);
    Append(expected_, bin_, 300, 150);
    AppendSilence(expected_, 10);
    Append(expected_, bin_, 450, 150);
  }

  TempFolder folder_;
  std::vector<std::uint8_t> bin_;
  std::vector<std::uint8_t> expected_;
  std::shared_ptr<const DiscImage> disc_;
};

TEST_F(EmulatorAlbumSheet, TracksFollowTheSheet) {
  struct Expected {
    std::int32_t pregapStart, start, end;
    std::uint8_t control;
  };
  const Expected tracks[] = {{0, 0, 150, 0x00}, {150, 180, 300, 0x03}, {300, 375, 535, 0x00}, {535, 535, 685, 0x04}};
  ASSERT_EQ(disc_->Tracks().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Track& track = disc_->Tracks()[i];
    EXPECT_EQ(track.number, static_cast<int>(i + 1));
    EXPECT_EQ(track.pregapStart, tracks[i].pregapStart);
    EXPECT_EQ(track.start, tracks[i].start);
    EXPECT_EQ(track.end, tracks[i].end);
    EXPECT_EQ(track.Control(), tracks[i].control);
  }
  EXPECT_EQ(disc_->LeadOut(), 685);
}

TEST_F(EmulatorAlbumSheet, TocInLbaAndMsfAgreesWithTheSheet) {
  VirtualDrive drive(disc_);
  const Answer lba = Send(drive, {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 804);
  const Answer msf = Send(drive, {0x43, 2, 0, 0, 0, 0, 0, 0x03, 0x24, 0}, 804);
  ASSERT_TRUE(lba.Good());
  ASSERT_TRUE(msf.Good());
  struct Entry {
    std::uint8_t number;
    std::uint8_t adrControl;
    std::int32_t lba;
    std::uint8_t m, s, f;  // the sheet's INDEX 01 time plus two seconds, the silence added before it
  };
  const Entry entries[] = {{1, 0x10, 0, 0, 2, 0},   {2, 0x13, 180, 0, 4, 30}, {3, 0x10, 375, 0, 7, 0},
                           {4, 0x14, 535, 0, 9, 10}, {0xAA, 0x14, 685, 0, 11, 10}};
  EXPECT_EQ(lba.transferred, 4u + 5 * 8);
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t at = 4 + 8 * i;
    EXPECT_EQ(lba.data[at + 1], entries[i].adrControl);
    EXPECT_EQ(lba.data[at + 2], entries[i].number);
    EXPECT_EQ(lba.data[at + 4] << 24 | lba.data[at + 5] << 16 | lba.data[at + 6] << 8 | lba.data[at + 7],
              entries[i].lba);
    EXPECT_EQ(msf.data[at + 5], entries[i].m);
    EXPECT_EQ(msf.data[at + 6], entries[i].s);
    EXPECT_EQ(msf.data[at + 7], entries[i].f);
  }
}

TEST_F(EmulatorAlbumSheet, ReadsBackBitForBitThroughReadCdAndRead10) {
  VirtualDrive drive(disc_);
  std::vector<std::uint8_t> throughReadCd;
  std::vector<std::uint8_t> throughRead10;
  ASSERT_TRUE(SelectBlockLength(drive, 2352).Good());
  for (std::int32_t lba = 0; lba < 685; lba += 27) {
    const auto frames = static_cast<std::uint16_t>(std::min(27, 685 - lba));
    const std::uint32_t bytes = frames * 2352u;
    const Answer readCd = Send(drive, ReadCdBlock(lba, frames, 0xF8), bytes);
    const Answer read10 = Send(drive, Read10Block(lba, frames), bytes);
    ASSERT_TRUE(readCd.Good() && read10.Good()) << "at " << lba;
    throughReadCd.insert(throughReadCd.end(), readCd.data.begin(), readCd.data.end());
    throughRead10.insert(throughRead10.end(), read10.data.begin(), read10.data.end());
  }
  EXPECT_TRUE(throughReadCd == expected_);
  EXPECT_TRUE(throughRead10 == expected_);
}

TEST(EmulatorCueSheet, TracksInFilesOfTheirOwn) {
  TempFolder folder;
  const auto first = DistinctFrames(100, 1);
  const auto second = DistinctFrames(200, 2);
  folder.WriteBytes("01.bin", first);
  folder.WriteBytes("02.bin", second);
  std::string error;
  const auto disc = DiscImage::FromCueSheet(folder.Write("split.cue",
                                                         "FILE \"01.bin\" BINARY\n"
                                                         "  TRACK 01 AUDIO\n"
                                                         "    INDEX 01 00:00:00\n"
                                                         "FILE \"02.bin\" BINARY\n"
                                                         "  TRACK 02 AUDIO\n"
                                                         "    INDEX 00 00:00:00\n"
                                                         "    INDEX 01 00:01:00\n"),
                                            error);
  ASSERT_NE(disc, nullptr) << error;
  ASSERT_EQ(disc->Tracks().size(), 2u);
  EXPECT_EQ(disc->Tracks()[1].pregapStart, 100);
  EXPECT_EQ(disc->Tracks()[1].start, 175);
  EXPECT_EQ(disc->LeadOut(), 300);
  // A read across the file boundary joins the two files.
  VirtualDrive drive(disc);
  const Answer answer = Send(drive, ReadCdBlock(98, 4, 0x10), 4 * 2352);
  std::vector<std::uint8_t> expected;
  Append(expected, first, 98, 2);
  Append(expected, second, 0, 2);
  EXPECT_TRUE(answer.data == expected);
}

// A disc numbered from 4 answers READ TOC as a drive does: the header's first track is 4, a
// starting track below it gives every track, and one past the last is refused.
TEST(EmulatorCueSheet, TrackNumbersNeedNotStartAtOne) {
  TempFolder folder;
  folder.WriteBytes("tracks_4_to_6.bin", DistinctFrames(225, 4));
  const std::string sheet = ReadText(std::filesystem::path(PELORIN_TEST_DATA_DIR) / "emulator" / "tracks_4_to_6.cue");
  std::string error;
  const auto disc = DiscImage::FromCueSheet(folder.Write("tracks_4_to_6.cue", sheet), error);
  ASSERT_NE(disc, nullptr) << error;
  VirtualDrive drive(disc);
  const auto toc = [&drive](std::uint8_t startingTrack) {
    return Send(drive, {0x43, 0, 0, 0, 0, 0, startingTrack, 0x03, 0x24, 0}, 804);
  };
  const Answer all = toc(0);
  ASSERT_TRUE(all.Good());
  EXPECT_EQ(std::vector<std::uint8_t>(all.data.begin(), all.data.begin() + all.transferred),
            (std::vector<std::uint8_t>{0x00, 0x22, 4, 6,                    // length 34, tracks 4 to 6
                                       0, 0x10, 4, 0, 0, 0, 0, 0,           // track 4 at 0
                                       0, 0x12, 5, 0, 0, 0, 0, 100,         // track 5 at 100, copy permitted
                                       0, 0x10, 6, 0, 0, 0, 0, 175,         // track 6 at 175
                                       0, 0x10, 0xAA, 0, 0, 0, 0, 225}));   // lead-out at 225
  EXPECT_EQ(toc(1).data, all.data);
  const Answer fromFive = toc(5);
  EXPECT_EQ(fromFive.transferred, 4u + 3 * 8);  // tracks 5 and 6 and the lead-out
  EXPECT_EQ(fromFive.data[6], 5);
  EXPECT_EQ(FormatSense(toc(7).sense), "05/24/00");
}

// Each broken sheet in the fixture folder gives the error line written beside it.
TEST(EmulatorCueSheet, BrokenSheetsGiveTheirErrorLines) {
  const std::filesystem::path folder = std::filesystem::path(PELORIN_TEST_DATA_DIR) / "emulator" / "broken";
  int sheets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".cue") continue;
    ++sheets;
    auto expectedFile = entry.path();
    expectedFile.replace_extension(".expected");
    std::string expected = ReadText(expectedFile);
    ASSERT_FALSE(expected.empty()) << "no " << expectedFile;
    if (expected.back() == '\n') expected.pop_back();
    std::string error;
    EXPECT_EQ(DiscImage::FromCueSheet(entry.path().string(), error), nullptr) << entry.path();
    EXPECT_EQ(error, (folder / expected).string());
  }
  EXPECT_GT(sheets, 0) << "no sheets in " << folder;
}

TEST(EmulatorCueSheet, MissingSheetIsNamed) {
  std::string error;
  EXPECT_EQ(DiscImage::FromCueSheet("/nonexistent/album.cue", error), nullptr);
  EXPECT_EQ(error, "/nonexistent/album.cue: cannot open the sheet");
}

}  // namespace
}  // namespace pelorin::emulator::testing
