#include "support/wav_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string Chunk(const std::string& id, const std::string& body) {
  std::string chunk = id + Le32(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}

TEST(RipperWavReaderTest, FindsTheDataChunkBehindOtherChunks) {
  const std::string fmt = Chunk("fmt ", std::string(16, '\x01'));
  struct Case {
    std::string file;
    bool ok;
    std::string data;
    const char* reason;
  } const cases[] = {
      {"RIFF" + Le32(0) + "WAVE" + fmt + Chunk("data", "abcd"), true, "abcd", ""},
      {"RIFF" + Le32(0) + "WAVE" + fmt + Chunk("LIST", "odd") + Chunk("data", "wxyz"), true, "wxyz", ""},
      {"RIFF" + Le32(0) + "WAVE" + fmt + "data" + Le32(8) + "abc", false, "abc", "ends inside its data chunk"},
      {"RIFF" + Le32(0) + "WAVE" + fmt, false, "", "has no data chunk"},
      {"RIFX" + Le32(0) + "WAVE", false, "", "is not a WAV file"},
      {"RIFF", false, "", "is not a WAV file"},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("x.wav");
    std::ofstream(path, std::ios::binary) << c.file;
    std::string data;
    std::string error;
    const bool ok = ReadWavData(path, [&](auto bytes) { data.append(bytes.begin(), bytes.end()); }, error);
    EXPECT_EQ(ok, c.ok) << error;
    EXPECT_EQ(data, c.data);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ReadWavData(dir.File("absent.wav"), [](auto) {}, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

}  // namespace
}  // namespace pelorin::testing
