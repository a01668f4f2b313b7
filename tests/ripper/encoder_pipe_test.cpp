#include "ripper/encoder_pipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/extraction_types.h"
#include "ripper/child_process.h"
#include "ripper/wav_reader.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

std::vector<std::uint8_t> Audio(std::uint32_t frames) {
  std::vector<std::uint8_t> bytes(frames * kFrameBytes);
  std::uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

// Sets PATH for one test and puts it back.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

bool RunToEnd(const std::vector<std::string>& args) {
  const auto program = FindProgram(args[0]);
  if (!program) return false;
  std::string error;
  auto child = ChildProcess::Start(*program, args, error);
  return child != nullptr && child->Finish();
}

TEST(RipperEncoderPipeTest, FlacGetsExactlyTheAudioItWasGiven) {
  if (!FindProgram("flac")) GTEST_SKIP() << "flac is not installed";
  testing::TempDir dir;
  std::string error;
  auto pipe = EncoderPipe::Create(AudioFormat::Flac, error);
  ASSERT_NE(pipe, nullptr) << error;
  const std::string output = dir.File("one.flac");
  const auto audio = Audio(5);

  ASSERT_TRUE(pipe->Open(output, 5)) << pipe->LastError();
  // Two writes, as the engine hands over block by block.
  EXPECT_TRUE(pipe->Write(std::span(audio).first(2 * kFrameBytes)));
  EXPECT_TRUE(pipe->Write(std::span(audio).subspan(2 * kFrameBytes)));
  EXPECT_TRUE(pipe->Close()) << pipe->LastError();

  const std::string decoded = dir.File("one.wav");
  ASSERT_TRUE(RunToEnd({"flac", "--silent", "-d", "-o", decoded, output}));
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(testing::ReadWavData(decoded, [&](auto bytes) { back.insert(back.end(), bytes.begin(), bytes.end()); },
                                   error))
      << error;
  EXPECT_EQ(back, audio);
}

TEST(RipperEncoderPipeTest, AMissingProgramIsNamedBeforeAnythingStarts) {
  ScopedPath path("/nonexistent-folder");
  for (const auto& [format, program] : {std::pair{AudioFormat::Flac, "'flac'"}, std::pair{AudioFormat::Mp3, "'lame'"}}) {
    std::string error;
    EXPECT_EQ(EncoderPipe::Create(format, error), nullptr);
    EXPECT_NE(error.find(program), std::string::npos) << error;
    EXPECT_NE(error.find("not on PATH"), std::string::npos) << error;
  }
}

TEST(RipperEncoderPipeTest, AFailingProgramIsReported) {
  if (!FindProgram("flac")) GTEST_SKIP() << "flac is not installed";
  testing::TempDir dir;
  std::string error;
  auto pipe = EncoderPipe::Create(AudioFormat::Flac, error);
  ASSERT_NE(pipe, nullptr);
  // flac cannot write into a folder that does not exist, so the file does not close well.
  const std::string unwritable = dir.File("missing/x.flac");
  ASSERT_TRUE(pipe->Open(unwritable, 1));
  (void)pipe->Write(Audio(1));
  EXPECT_FALSE(pipe->Close());
  EXPECT_NE(pipe->LastError().find("failed on"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST(RipperFindProgramTest, SearchesOnlyAbsoluteFoldersOfPath) {
  testing::TempDir dir;
  const std::string tool = dir.File("pelorin-probe-tool");
  std::ofstream(tool) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  const std::string notExecutable = dir.File("pelorin-plain-file");
  std::ofstream(notExecutable) << "data";
  {
    ScopedPath path("relative:" + dir.Path().string());
    EXPECT_EQ(FindProgram("pelorin-probe-tool"), tool);
    EXPECT_EQ(FindProgram("pelorin-plain-file"), std::nullopt);
    EXPECT_EQ(FindProgram("pelorin-absent"), std::nullopt);
    // A name with a folder in it is not looked up at all.
    EXPECT_EQ(FindProgram(tool), std::nullopt);
  }
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  {
    ScopedPath path(".:");
    EXPECT_EQ(FindProgram("pelorin-probe-tool"), std::nullopt);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace pelorin::ripper
