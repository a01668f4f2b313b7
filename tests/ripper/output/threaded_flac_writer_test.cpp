// FLAC files encoded on threads of their own, held against Debian's flac: every file closed
// decodes to exactly the bytes written for it once the writer has settled, however many
// encoders share the files, a file written again holds its second audio, and a file that could
// not be encoded is named with its reason.
#include "ripper/output/threaded_flac_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "cd/frame_sizes.h"
#include "ripper/output/flac_tools.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

std::vector<std::uint8_t> Audio(std::uint32_t frames, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(std::size_t{frames} * kFrameBytes);
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

class RipperThreadedFlacWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::FlacToolsPresent()) GTEST_SKIP() << "flac is the oracle";
  }
  testing::TempDir dir_;
};

TEST_F(RipperThreadedFlacWriterTest, EveryFileClosedDecodesToItsOwnAudio) {
  for (const unsigned encoders : {1U, 3U}) {
    SCOPED_TRACE(encoders);
    std::vector<std::string> paths;
    std::map<std::string, Comments> comments;
    for (int i = 0; i < 5; ++i) {
      paths.push_back(dir_.File("e" + std::to_string(encoders) + "t" + std::to_string(i) + ".flac"));
      comments[paths.back()] = {{"TRACKNUMBER", std::to_string(i + 1)}};
    }
    std::vector<std::vector<std::uint8_t>> audio;
    {
      ThreadedFlacWriter writer(comments, encoders);
      for (std::size_t i = 0; i < paths.size(); ++i) {
        // Lengths that end inside a libFLAC block and one of a single frame.
        audio.push_back(Audio(i == 2 ? 1 : 300 + 77 * static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i)));
        ASSERT_TRUE(writer.Open(paths[i], static_cast<std::uint32_t>(audio[i].size() / kFrameBytes)));
        // Written as the pipeline hands it over: in pieces, one cut inside a stereo sample.
        const std::span<const std::uint8_t> all(audio[i]);
        ASSERT_TRUE(writer.Write(all.first(1001)));
        ASSERT_TRUE(writer.Write(all.subspan(1001)));
        ASSERT_TRUE(writer.Close()) << writer.LastError();
      }
      EXPECT_TRUE(writer.Settle().empty());
      for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_TRUE(testing::FlacDecoded(paths[i]) == audio[i]);
        EXPECT_EQ(testing::FlacTags(paths[i]), "TRACKNUMBER=" + std::to_string(i + 1) + "\n");
      }
      // The same file again: the second audio is what it holds, whatever the first encoder was at.
      const auto again = Audio(500, 99);
      ASSERT_TRUE(writer.Open(paths[0], 500));
      ASSERT_TRUE(writer.Write(again));
      ASSERT_TRUE(writer.Close());
      EXPECT_TRUE(writer.Settle().empty());
      EXPECT_TRUE(testing::FlacDecoded(paths[0]) == again);
    }
  }
}

TEST_F(RipperThreadedFlacWriterTest, AFileThatCannotBeEncodedIsNamedWithItsReason) {
  ThreadedFlacWriter writer({}, 2);
  // A file that cannot be opened says so at once, as the system words it.
  EXPECT_FALSE(writer.Open(dir_.File("no/such/folder/t.flac"), 1));
  EXPECT_EQ(errno, ENOENT);
  // One that ends inside a stereo sample closes well, being only on its way to its encoder,
  // and is named once its encoder is done.
  const std::string cut = dir_.File("cut.flac");
  const std::string kept = dir_.File("kept.flac");
  const auto audio = Audio(100, 5);
  for (const std::string& path : {cut, kept}) {
    ASSERT_TRUE(writer.Open(path, 100));
    ASSERT_TRUE(writer.Write(path == cut ? std::span(audio).first(audio.size() - 1) : std::span(audio)));
    ASSERT_TRUE(writer.Close());
  }
  const auto failures = writer.Settle();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, cut);
  EXPECT_EQ(failures[0].reason, "cannot be finished");
  EXPECT_TRUE(testing::FlacDecoded(kept) == audio);
  // Said once.
  EXPECT_TRUE(writer.Settle().empty());
}

}  // namespace
}  // namespace pelorin::ripper
