// MP3 files from libmp3lame, held against Debian's lame as the decoder and against their own
// bytes for the tag: MP3 is lossy, so the audio is judged by its length and how near it stays
// to the tones that went in.
#include "ripper/output/mp3_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/run_process.h"
#include "engine/extraction_types.h"
#include "ripper/output/guarded_writer.h"
#include "ripper/output/id3_reader.h"
#include "support/wav_reader.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

constexpr double kRate = 44100;
constexpr double kLeftHz = 1000;
constexpr double kRightHz = 441;

std::int16_t Tone(double hz, std::size_t sample) {
  return static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * hz * static_cast<double>(sample) / kRate)));
}

// A different tone in each channel, so that a swap, a shift or a gap shows.
std::vector<std::uint8_t> Tones(std::uint32_t frames) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < std::size_t{frames} * 588; ++i) {
    for (const double hz : {kLeftHz, kRightHz}) {
      const auto value = static_cast<std::uint16_t>(Tone(hz, i));
      bytes.push_back(static_cast<std::uint8_t>(value));
      bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
  }
  return bytes;
}

// How far the decoded audio stays from the tones, in dB of the tones' energy over the error's.
double SignalToNoise(const std::vector<std::uint8_t>& decoded) {
  double signal = 0;
  double noise = 0;
  for (std::size_t at = 0; at + 4 <= decoded.size(); at += 4) {
    const std::size_t i = at / 4;
    for (const auto& [offset, hz] : {std::pair{0, kLeftHz}, std::pair{2, kRightHz}}) {
      const double want = Tone(hz, i);
      const double got = static_cast<std::int16_t>(decoded[at + offset] | decoded[at + offset + 1] << 8);
      signal += want * want;
      noise += (got - want) * (got - want);
    }
  }
  return 10 * std::log10(signal / noise);
}

class RipperMp3WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::RunProcess({"lame", "--version"}).status != 0) GTEST_SKIP() << "lame is the decoder";
  }
  // What lame decodes, trimmed by what the LAME tag says of the encoder's delay and padding.
  std::vector<std::uint8_t> Decoded(const std::string& mp3) {
    const std::string wav = dir_.File("decoded.wav");
    const auto run = testing::RunProcess({"lame", "--quiet", "--decode", mp3, wav});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::uint8_t> audio;
    std::string error;
    EXPECT_TRUE(testing::ReadWavData(
        wav, [&](auto bytes) { audio.insert(audio.end(), bytes.begin(), bytes.end()); }, error))
        << error;
    return audio;
  }
  testing::TempDir dir_;
};

TEST_F(RipperMp3WriterTest, TheAudioDecodesToItsOwnLengthNearTheTonesWrittenHoweverTheWritesCutIt) {
  const std::string path = dir_.File("t.mp3");
  Mp3Writer writer({});
  constexpr std::uint32_t kFrames = 150;
  const auto audio = Tones(kFrames);
  ASSERT_TRUE(writer.Open(path, kFrames)) << writer.LastError();
  std::size_t at = 0;
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{40001}, std::size_t{3}}) {
    ASSERT_TRUE(writer.Write(std::span(audio).subspan(at, piece)));
    at += piece;
  }
  ASSERT_TRUE(writer.Write(std::span(audio).subspan(at)));
  ASSERT_TRUE(writer.Close()) << writer.LastError();

  const auto decoded = Decoded(path);
  EXPECT_EQ(decoded.size(), audio.size());
  EXPECT_GT(SignalToNoise(decoded), 20.0);
}

// Each field in the frame taggers read it from, in either version: the whole date is ID3v2.4's
// TDRC, and ID3v2.3's year and day-and-month frames. (The recording's UFID frame is no text
// frame; the process tests read it where taggers do.)
TEST_F(RipperMp3WriterTest, TheTagHoldsEachFieldInTheFrameTaggersReadAndTheAudioFollowsIt) {
  const std::string title = "Café au lait \xE2\x98\x95 \xF0\x9D\x84\x9E";  // U+2615, and U+1D11E beyond 16 bits
  const Comments comments{{"TITLE", title},
                          {"ARTIST", "Zoë"},
                          {"ARTISTSORT", "Zoë, The"},
                          {"ALBUM", "Songs"},
                          {"ALBUMARTIST", "The Band"},
                          {"ALBUMARTISTSORT", "Band, The"},
                          {"TRACKNUMBER", "2"},
                          {"TRACKTOTAL", "11"},
                          {"DISCNUMBER", "1"},
                          {"DISCTOTAL", "2"},
                          {"DATE", "1999-03-01"},
                          {"ISRC", "GBAYE6700149"},
                          {"BARCODE", "4006381333931"},
                          {"MUSICBRAINZ_DISCID", "Ou4tNFIkGilSz7nhSuwyoJUztP0-"},
                          {"MUSICBRAINZ_ALBUMID", "rel-1"},
                          {"MUSICBRAINZ_RELEASEGROUPID", "grp-1"},
                          {"MUSICBRAINZ_ALBUMARTISTID", "art-1"},
                          {"MUSICBRAINZ_ARTISTID", "art-2"},
                          {"MUSICBRAINZ_TRACKID", "rec-1"},
                          {"MUSICBRAINZ_RELEASETRACKID", "trk-1"}};
  const std::vector<std::pair<std::string, std::string>> common{
      {"TIT2", title},
      {"TPE1", "Zoë"},
      {"TSOP", "Zoë, The"},
      {"TALB", "Songs"},
      {"TPE2", "The Band"},
      {"TSO2", "Band, The"},
      {"TRCK", "2/11"},
      {"TPOS", "1/2"},
      {"TSRC", "GBAYE6700149"},
      {"TXXX:BARCODE", "4006381333931"},
      {"TXXX:MusicBrainz Disc Id", "Ou4tNFIkGilSz7nhSuwyoJUztP0-"},
      {"TXXX:MusicBrainz Album Id", "rel-1"},
      {"TXXX:MusicBrainz Release Group Id", "grp-1"},
      {"TXXX:MusicBrainz Album Artist Id", "art-1"},
      {"TXXX:MusicBrainz Artist Id", "art-2"},
      {"TXXX:MusicBrainz Release Track Id", "trk-1"},
  };
  struct Case {
    Id3Version version;
    std::uint8_t major;
    std::vector<std::pair<std::string, std::string>> dates;
  } const cases[] = {
      {Id3Version::V24, 4, {{"TDRC", "1999-03-01"}}},
      {Id3Version::V23, 3, {{"TYER", "1999"}, {"TDAT", "0103"}}},
  };
  constexpr std::uint32_t kFrames = 75;
  const auto audio = Tones(kFrames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.major);
    const std::string path = dir_.File("tagged" + std::to_string(c.major) + ".mp3");
    Mp3Writer writer({{path, comments}}, {.id3 = c.version, .embedded = nullptr});
    ASSERT_TRUE(writer.Open(path, kFrames)) << writer.LastError();
    ASSERT_TRUE(writer.Write(audio));
    ASSERT_TRUE(writer.Close()) << writer.LastError();

    const auto bytes = testing::ReadWholeFile(path);
    std::string error;
    const auto tag = testing::ReadId3Tag(bytes, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(bytes[3], c.major);
    // The frames' order means nothing to a reader.
    std::vector<std::pair<std::string, std::string>> found = tag.frames;
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::string, std::string>> expected = common;
    expected.insert(expected.end(), c.dates.begin(), c.dates.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // The first frame after the tag is the LAME tag, mended with the file's length: an MPEG-1
    // frame whose 32 bytes of side information are followed by its "Xing" mark.
    ASSERT_GT(bytes.size(), tag.bytes + 40);
    EXPECT_EQ(bytes[tag.bytes], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[tag.bytes + 36]), 4), "Xing");
    EXPECT_EQ(Decoded(path).size(), audio.size());
  }
}

TEST_F(RipperMp3WriterTest, AFileThatCannotBeWrittenSaysTheSystemsReason) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
    bool full;
  };
  // A file goes only to a plain file of its own: a device or a link planted at the name is never
  // written through (a full disk, met while writing, is the process tests' in habits_process_test).
  const std::string outside = dir_.File("outside");
  {
    std::ofstream(outside) << "untouched";
  }
  std::filesystem::create_symlink(outside, dir_.File("linked.mp3"));
  std::filesystem::create_symlink(dir_.File("nowhere"), dir_.File("dangling.mp3"));
  const Case cases[] = {
      {"a folder that is not there", dir_.File("no/such/folder/t.mp3"), "No such file or directory", false},
      {"a device at the name", "/dev/full", "File exists", false},
      {"a link at the name", dir_.File("linked.mp3"), "Too many levels of symbolic links", false},
      {"a dangling link at the name", dir_.File("dangling.mp3"), "Too many levels of symbolic links", false},
  };
  const auto audio = Tones(75);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The guard is what the rip writes through: it stops the rip once the disk is full.
    auto inner = std::make_unique<Mp3Writer>(std::map<std::string, Comments>{{c.path, {{"TITLE", "t"}}}});
    Mp3Writer& mp3 = *inner;
    GuardedWriter writer(std::move(inner));
    const bool written = writer.Open(c.path, 75) && writer.Write(audio) && writer.Close();
    EXPECT_FALSE(written);
    EXPECT_NE(mp3.LastError().find(c.path), std::string::npos) << mp3.LastError();
    EXPECT_NE(mp3.LastError().find(c.reason), std::string::npos) << mp3.LastError();
    EXPECT_NE(writer.LastError().find(c.reason), std::string::npos) << writer.LastError();
    EXPECT_EQ(writer.DiskFull(), c.full);
  }
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "untouched");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("nowhere")));
}

TEST_F(RipperMp3WriterTest, AudioThatEndsInsideASampleIsNoFileThatClosesWell) {
  Mp3Writer writer({});
  ASSERT_TRUE(writer.Open(dir_.File("short.mp3"), 1));
  const auto one = Tones(1);
  ASSERT_TRUE(writer.Write(std::span(one).first(3)));
  EXPECT_FALSE(writer.Close());
  EXPECT_NE(writer.LastError().find("inside a sample"), std::string::npos) << writer.LastError();
  // Nothing is open to write to any more.
  EXPECT_FALSE(writer.Write(one));
}

}  // namespace
}  // namespace pelorin::ripper
