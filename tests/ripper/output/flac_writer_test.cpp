// FLAC files from libFLAC, held against Debian's flac and metaflac: the audio decodes to the
// bytes written, however the writes cut the samples, and the tags are what metaflac lists.
#include "ripper/output/flac_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/extraction_types.h"
#include "ripper/output/flac_tools.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

std::vector<std::uint8_t> Audio(std::uint32_t frames) {
  std::vector<std::uint8_t> bytes(frames * kFrameBytes);
  std::uint32_t x = 777;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

class RipperFlacWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::FlacToolsPresent()) GTEST_SKIP() << "flac and metaflac are the oracles";
  }
  testing::TempDir dir_;
};

TEST_F(RipperFlacWriterTest, TheAudioDecodesToTheBytesWrittenWithItsTags) {
  const std::string path = dir_.File("t.flac");
  FlacWriter writer({{path, {{"TITLE", "Café au lait"}, {"TRACKNUMBER", "2"}, {"ARTIST", "A=B"}}}});
  const auto audio = Audio(75);
  ASSERT_TRUE(writer.Open(path, 75));
  // Cuts inside a sample and inside a stereo pair, as the control's blocks never do but a
  // writer must survive.
  std::size_t at = 0;
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{4001}, std::size_t{3}}) {
    ASSERT_TRUE(writer.Write(std::span(audio).subspan(at, piece)));
    at += piece;
  }
  ASSERT_TRUE(writer.Write(std::span(audio).subspan(at)));
  ASSERT_TRUE(writer.Close()) << writer.LastError();
  EXPECT_TRUE(testing::FlacDecoded(path) == audio);
  EXPECT_EQ(testing::FlacTags(path), "ARTIST=A=B\nTITLE=Café au lait\nTRACKNUMBER=2\n");

  // Tags set afterwards go into the room left for them, a field given again replacing its
  // values; the audio is as it was.
  EXPECT_TRUE(WriteFileTags(path, AudioFormat::Flac,
                            {{"ACCURATERIPRESULT", "accurately ripped (v2, confidence 3 of 3)"}, {"ARTIST", "A"}, {"ARTIST", "B"}},
                            {})
                  .Ok());
  EXPECT_EQ(testing::FlacTags(path), "ACCURATERIPRESULT=accurately ripped (v2, confidence 3 of 3)\nARTIST=A\nARTIST=B\n"
                                     "TITLE=Café au lait\nTRACKNUMBER=2\n");
  EXPECT_TRUE(testing::FlacDecoded(path) == audio);
}

TEST_F(RipperFlacWriterTest, WhatCannotBeWrittenOrTaggedSaysSo) {
  FlacWriter writer({});
  EXPECT_FALSE(writer.Open(dir_.File("no/such/folder/t.flac"), 1));
  EXPECT_FALSE(writer.Write(Audio(1)));
  EXPECT_FALSE(writer.Close());
  const std::string notFlac = dir_.File("x.flac");
  std::ofstream(notFlac) << "not a flac file";
  EXPECT_NE(WriteFileTags(notFlac, AudioFormat::Flac, {{"A", "b"}}, {}).Error().find("cannot be read to tag it"),
            std::string::npos);
  // Never through a link: the file it names is not the rip's.
  std::filesystem::create_symlink(notFlac, dir_.File("link.flac"));
  EXPECT_NE(WriteFileTags(dir_.File("link.flac"), AudioFormat::Flac, {{"A", "b"}}, {}).Error().find("cannot be opened"),
            std::string::npos);
  // A short file: the last sample cut in half is no file that closes well.
  const std::string path = dir_.File("short.flac");
  ASSERT_TRUE(writer.Open(path, 1));
  const auto one = Audio(1);
  ASSERT_TRUE(writer.Write(std::span(one).first(3)));
  EXPECT_FALSE(writer.Close());
}

}  // namespace
}  // namespace pelorin::ripper
