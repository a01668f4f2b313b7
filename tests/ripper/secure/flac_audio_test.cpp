// A FLAC file of a rip mended as a WAV file is: reads see every mend made, the file takes them
// all in one rewrite that keeps its tags and its padding, and a file that cannot be rewritten,
// or that is damaged, is never read as audio it does not hold.
#include "ripper/secure/flac_audio.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/extraction_types.h"
#include "ripper/output/file_tags.h"
#include "ripper/output/flac_tools.h"
#include "ripper/output/flac_writer.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

constexpr std::uint32_t kFrames = 300;
constexpr std::size_t kBytesPerFrame = kFrameBytes;
const PlannedFile kPlanned{.number = 2, .start = 0, .end = static_cast<std::int32_t>(kFrames)};

std::vector<std::uint8_t> Noise(std::size_t bytes, std::uint32_t seed) {
  std::vector<std::uint8_t> audio(bytes);
  for (auto& b : audio) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return audio;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& audio, std::int32_t first, std::uint32_t frames) {
  const auto at = audio.begin() + static_cast<std::ptrdiff_t>(first * kBytesPerFrame);
  return {at, at + static_cast<std::ptrdiff_t>(frames * kBytesPerFrame)};
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RipperFlacAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::FlacToolsPresent()) GTEST_SKIP() << "flac and metaflac are the oracles";
    // Named as a file is while it is ripped: its first bytes, not its name, say what it is.
    path_ = dir_.File("t02.flac.incomplete");
    FlacWriter writer({{path_, {{"TITLE", "Café"}, {"TRACKNUMBER", "2"}}}});
    ASSERT_TRUE(writer.Open(path_, kFrames));
    ASSERT_TRUE(writer.Write(audio_));
    ASSERT_TRUE(writer.Close()) << writer.LastError();
  }

  testing::TempDir dir_;
  std::string path_;
  std::vector<std::uint8_t> audio_ = Noise(kFrames * kBytesPerFrame, 5);
};

struct Span {
  std::int32_t first;
  std::uint32_t frames;
};

// FLAC frames hold 4096 samples: frame 6 straddles the first boundary between them, 13 and 14
// the second.
constexpr Span kReads[] = {{0, 1}, {0, 7}, {6, 2}, {13, 2}, {150, 27}, {299, 1}, {0, kFrames}};

TEST_F(RipperFlacAudioTest, ReadsSeeTheMendsAndOneRewritePutsThemAllInTheFile) {
  const auto audio = OpenMendableAudio(path_);
  ASSERT_NE(audio, nullptr);
  const auto readsAsExpected = [&](const std::vector<std::uint8_t>& expected) {
    for (const Span& read : kReads) {
      EXPECT_TRUE(audio->Read(read.first, read.frames) == Slice(expected, read.first, read.frames))
          << read.first << "+" << read.frames;
    }
  };
  readsAsExpected(audio_);
  // Nothing past the audio, before it, or cut short.
  for (const Span& read : {Span{299, 2}, Span{kFrames, 1}, Span{-1, 1}}) {
    EXPECT_TRUE(audio->Read(read.first, read.frames).empty()) << read.first << "+" << read.frames;
  }

  const std::string untouched = Bytes(path_);
  std::vector<std::uint8_t> mended = audio_;
  // The second mend of frame 7 replaces the first.
  for (const Span& mend : {Span{0, 1}, Span{6, 2}, Span{13, 2}, Span{7, 1}, Span{299, 1}}) {
    const auto with = Noise(mend.frames * kBytesPerFrame, static_cast<std::uint32_t>(mend.first) + 100);
    ASSERT_TRUE(audio->Replace(mend.first, with));
    std::copy(with.begin(), with.end(), mended.begin() + static_cast<std::ptrdiff_t>(mend.first * kBytesPerFrame));
  }
  EXPECT_FALSE(audio->Replace(kFrames, Slice(audio_, 0, 1)));
  EXPECT_FALSE(audio->Replace(3, std::span(audio_).first(kBytesPerFrame - 4)));
  readsAsExpected(mended);
  EXPECT_TRUE(Bytes(path_) == untouched) << "the mends are held until the file is finished";

  ASSERT_TRUE(audio->Finish());
  EXPECT_TRUE(testing::FlacDecoded(path_) == mended);
  EXPECT_EQ(testing::FlacTags(path_), "TITLE=Café\nTRACKNUMBER=2\n");
  EXPECT_FALSE(std::filesystem::exists(MendingPath(path_)));
  readsAsExpected(mended);
  TrackChecksums expected(kPlanned);
  expected.Add(mended);
  const TrackChecksums read = ChecksumsOfPcmFile(path_, kPlanned);
  EXPECT_EQ(read.Crc(), expected.Crc());
  EXPECT_EQ(read.FrameCrcs(), expected.FrameCrcs());

  // The padding came through: the verdict's tags go into it, and nothing after it moves.
  const auto size = std::filesystem::file_size(path_);
  EXPECT_TRUE(WriteFileTags(path_, AudioFormat::Flac, {{"ACCURATERIPRESULT", "not present in database"}}, {}).Ok());
  EXPECT_EQ(std::filesystem::file_size(path_), size);
  EXPECT_EQ(testing::FlacTags(path_), "ACCURATERIPRESULT=not present in database\nTITLE=Café\nTRACKNUMBER=2\n");
  EXPECT_TRUE(testing::FlacDecoded(path_) == mended);
}

// Where the rewrite goes stands taken: the rewrite fails, and the file and what is there are
// as they were. A folder made read-only would do the same for anyone but root.
TEST_F(RipperFlacAudioTest, ARewriteThatFailsLeavesTheFileAsItWas) {
  const std::string before = Bytes(path_);
  std::filesystem::create_directory(MendingPath(path_));
  const auto audio = OpenMendableAudio(path_);
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(audio->Replace(10, Noise(2 * kBytesPerFrame, 9)));
  EXPECT_FALSE(audio->Finish());
  EXPECT_TRUE(Bytes(path_) == before);
  EXPECT_TRUE(std::filesystem::is_directory(MendingPath(path_)));
  // The mends are gone with the rewrite: reads give the file as it is.
  EXPECT_TRUE(audio->Read(10, 2) == Slice(audio_, 10, 2));
}

// A FLAC frame's check changed on the disk, the damage the decoder reads as silence: every
// read either gives the audio as it was written or nothing, wherever it starts, and no mend is
// built on it.
TEST_F(RipperFlacAudioTest, ADamagedFileIsNeverReadAsAudio) {
  const auto frames = testing::FlacFrameOffsets(path_);
  ASSERT_GT(frames.size(), 26u);
  {
    // The last byte of FLAC frame 25, samples 102400 to 106496: frames 174 to 181 of the rip.
    std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
    const auto at = static_cast<std::streamoff>(frames[26] - 1);
    file.seekg(at);
    const char byte = static_cast<char>(file.get() ^ 0x5A);
    file.seekp(at);
    file.put(byte);
  }
  const std::string damaged = Bytes(path_);
  const auto audio = OpenMendableAudio(path_);
  ASSERT_NE(audio, nullptr);
  for (std::int32_t frame = 0; frame < static_cast<std::int32_t>(kFrames); ++frame) {
    const auto read = audio->Read(frame, 1);
    if (frame >= 174 && frame <= 181) {
      EXPECT_TRUE(read.empty()) << frame;
    } else if (frame < 160 || frame > 200) {
      // Far from the damage, whatever way the decoder takes to it.
      EXPECT_TRUE(read == Slice(audio_, frame, 1)) << frame;
    } else {
      EXPECT_TRUE(read.empty() || read == Slice(audio_, frame, 1)) << frame;
    }
  }
  EXPECT_TRUE(audio->Read(0, kFrames).empty());
  EXPECT_EQ(ChecksumsOfPcmFile(path_, kPlanned).Bytes(), 0u);
  ASSERT_TRUE(audio->Replace(0, Slice(audio_, 0, 1)));
  EXPECT_FALSE(audio->Finish());
  EXPECT_TRUE(Bytes(path_) == damaged);
  EXPECT_FALSE(std::filesystem::exists(MendingPath(path_)));
}

}  // namespace
}  // namespace pelorin::ripper
