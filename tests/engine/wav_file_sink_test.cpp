#include "engine/wav_file_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/wav_header.h"
#include "file_size_limit.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"


namespace pelorin {
namespace {

using testing::ParseWav;
using testing::ExpectToolsSeeFrames;
using testing::TempDir;

constexpr std::int32_t kFrame = 2352;

std::vector<std::uint8_t> Audio(std::size_t frames, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(frames * kFrame);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 251);
  return bytes;
}

std::vector<std::uint8_t> HeaderBytes(std::uint32_t dataBytes) {
  const auto header = MakeWavHeader(dataBytes);
  return {header.begin(), header.end()};
}

TEST(WavHeader, IsTheCanonicalPcmHeader) {
  // 1 CD frame of data: RIFF size 2352 + 36 = 0x954, data size 0x930.
  const std::array<std::uint8_t, 44> expected = {
      'R', 'I', 'F', 'F', 0x54, 0x09, 0x00, 0x00, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      0x10, 0x00, 0x00, 0x00,  // format chunk size 16
      0x01, 0x00,              // PCM
      0x02, 0x00,              // 2 channels
      0x44, 0xAC, 0x00, 0x00,  // 44100 per second
      0x10, 0xB1, 0x02, 0x00,  // 176400 bytes per second
      0x04, 0x00,              // 4 bytes per sample frame
      0x10, 0x00,              // 16 bits
      'd', 'a', 't', 'a', 0x30, 0x09, 0x00, 0x00};
  EXPECT_EQ(MakeWavHeader(2352), expected);
}

struct WriteCase {
  const char* name;
  std::vector<std::size_t> writes;  // frames per WriteData
};

class WavFileSinkWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WavFileSinkWrites, HeaderCountsEveryByteAndDataIsUnchanged) {
  TempDir dir;
  const std::string path = dir.File("out.wav");
  WavFileSink sink;
  ASSERT_TRUE(sink.CreateFile(path));
  std::vector<std::uint8_t> expected;
  std::uint8_t seed = 1;
  for (const std::size_t frames : GetParam().writes) {
    const auto block = Audio(frames, seed++);
    ASSERT_TRUE(sink.WriteData(block.data(), static_cast<std::int32_t>(block.size())));
    expected.insert(expected.end(), block.begin(), block.end());
  }
  ASSERT_TRUE(sink.CloseFile());

  const auto wav = ParseWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(std::filesystem::file_size(path), 44 + expected.size());
  EXPECT_EQ(wav->dataSize, expected.size());
  EXPECT_EQ(wav->riffSize, expected.size() + 36);
  EXPECT_EQ(wav->header, HeaderBytes(wav->dataSize));
  EXPECT_TRUE(wav->data == expected);
  ExpectToolsSeeFrames(path, static_cast<long long>(expected.size() / kFrame));
}

INSTANTIATE_TEST_SUITE_P(Cases, WavFileSinkWrites,
                         ::testing::Values(WriteCase{"NoFrames", {}}, WriteCase{"OneFrame", {1}},
                                           WriteCase{"OneBlock", {27}}, WriteCase{"HundredFrames", {27, 27, 27, 19}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WavFileSink, ReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("again.wav");
  WavFileSink sink;
  const auto longer = Audio(10, 3);
  ASSERT_TRUE(sink.CreateFile(path));
  ASSERT_TRUE(sink.WriteData(longer.data(), static_cast<std::int32_t>(longer.size())));
  ASSERT_TRUE(sink.CloseFile());
  const auto shorter = Audio(2, 9);
  ASSERT_TRUE(sink.CreateFile(path));
  ASSERT_TRUE(sink.WriteData(shorter.data(), static_cast<std::int32_t>(shorter.size())));
  ASSERT_TRUE(sink.CloseFile());
  const auto wav = ParseWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(std::filesystem::file_size(path), 44u + shorter.size());
  EXPECT_TRUE(wav->data == shorter);
}

TEST(WavFileSink, RefusesNamesItCannotOpenAndStaysClosed) {
  TempDir dir;
  const auto block = Audio(1, 0);
  for (const std::string& name : {std::string(), dir.File("missing/folder.wav"), dir.Path().string()}) {
    WavFileSink sink;
    EXPECT_FALSE(sink.CreateFile(name)) << name;
    EXPECT_FALSE(sink.WriteData(block.data(), kFrame)) << name;
    EXPECT_FALSE(sink.CloseFile()) << name;
  }
}

TEST(WavFileSink, WithoutAFileWritesAndClosesNothing) {
  WavFileSink sink;
  const auto block = Audio(1, 0);
  EXPECT_TRUE(sink.Initialize());
  EXPECT_FALSE(sink.WriteData(block.data(), kFrame));
  EXPECT_FALSE(sink.CloseFile());
  EXPECT_TRUE(sink.ShutDown());
}

TEST(WavFileSink, DestroyedWithAnOpenFileLeavesTheDataUnderTheFirstHeader) {
  TempDir dir;
  const std::string path = dir.File("open.wav");
  const auto block = Audio(3, 5);
  {
    WavFileSink sink;
    ASSERT_TRUE(sink.CreateFile(path));
    ASSERT_TRUE(sink.WriteData(block.data(), static_cast<std::int32_t>(block.size())));
  }
  const auto bytes = testing::ReadWholeFile(path);
  ASSERT_EQ(bytes.size(), 44 + block.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 44), HeaderBytes(0));
}

TEST(WavFileSink, CreatingAgainClosesTheFileBefore) {
  TempDir dir;
  const auto block = Audio(2, 8);
  WavFileSink sink;
  ASSERT_TRUE(sink.CreateFile(dir.File("first.wav")));
  ASSERT_TRUE(sink.WriteData(block.data(), static_cast<std::int32_t>(block.size())));
  ASSERT_TRUE(sink.CreateFile(dir.File("second.wav")));
  EXPECT_EQ(std::filesystem::file_size(dir.File("first.wav")), 44u + block.size());
  ASSERT_TRUE(sink.CloseFile());
  EXPECT_EQ(std::filesystem::file_size(dir.File("second.wav")), 44u);
}

#ifndef _WIN32
TEST(WavFileSink, AFullDiskFailsTheWriteEvenWhenTheStreamCouldBufferIt) {
  WavFileSink sink;
  ASSERT_TRUE(sink.CreateFile("/dev/full"));
  const auto frame = Audio(1, 1);
  EXPECT_FALSE(sink.WriteData(frame.data(), kFrame));
  EXPECT_TRUE(sink.CloseFile());
}

TEST(WavFileSink, RefusesAudioBeyondWhatTheHeaderCanCount) {
  // The null device takes the 4 GiB without a disk; only the count matters here.
  WavFileSink sink;
  ASSERT_TRUE(sink.CreateFile("/dev/null"));
  constexpr std::int32_t kChunk = 64 * 1024 * 1024;
  const std::vector<std::uint8_t> chunk(kChunk);
  std::uint64_t written = 0;
  while (kMaxWavDataBytes - written >= kChunk) {
    ASSERT_TRUE(sink.WriteData(chunk.data(), kChunk));
    written += kChunk;
  }
  const auto room = static_cast<std::int32_t>(kMaxWavDataBytes - written);
  EXPECT_FALSE(sink.WriteData(chunk.data(), room + 1));
  EXPECT_TRUE(sink.WriteData(chunk.data(), room));
  EXPECT_FALSE(sink.WriteData(chunk.data(), 1));
  EXPECT_TRUE(sink.CloseFile());
}

TEST(WavFileSink, AFailedWriteIsNotCountedAndTheFileStaysValid) {
  TempDir dir;
  const std::string path = dir.File("full.wav");
  const auto first = Audio(27, 1);
  const auto second = Audio(27, 2);
  WavFileSink sink;
  {
    testing::FileSizeLimit limit(44 + first.size() + 1000);
    ASSERT_TRUE(sink.CreateFile(path));
    ASSERT_TRUE(sink.WriteData(first.data(), static_cast<std::int32_t>(first.size())));
    EXPECT_FALSE(sink.WriteData(second.data(), static_cast<std::int32_t>(second.size())));
    EXPECT_TRUE(sink.CloseFile());
  }
  const auto wav = ParseWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->dataSize, first.size());
  EXPECT_EQ(wav->riffSize, first.size() + 36);
  EXPECT_TRUE(wav->data == first);
  ExpectToolsSeeFrames(path, 27);
}
#endif

}  // namespace
}  // namespace pelorin
