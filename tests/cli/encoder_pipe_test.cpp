#include "cli/encoder_pipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/child_process.h"
#include "cli/wav_reader.h"
#include "engine/extraction_types.h"
#include "support/temp_dir.h"

namespace pelorin::cli {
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

TEST(CliEncoderPipeTest, FlacGetsExactlyTheAudioItWasGiven) {
  if (!FindProgram("flac")) GTEST_SKIP() << "flac is not installed";
  testing::TempDir dir;
  std::string error;
  auto pipe = EncoderPipe::Create(AudioFormat::Flac, error);
  ASSERT_NE(pipe, nullptr) << error;
  const std::string output = dir.File("one.flac");
  const auto audio = Audio(5);
  pipe->ExpectFile(output, 5);
  std::vector<std::uint8_t> tapped;
  pipe->SetTap([&](const std::string& file, std::span<const std::uint8_t> bytes) {
    EXPECT_EQ(file, output);
    tapped.insert(tapped.end(), bytes.begin(), bytes.end());
  });

  VariantBool ok = 0;
  ASSERT_EQ(pipe->CreateFile(output, &ok), kSOk);
  ASSERT_EQ(ok, kVariantTrue) << pipe->LastError();
  // Two calls, as the engine hands over block by block.
  ASSERT_EQ(pipe->ProcessData(reinterpret_cast<std::uintptr_t>(audio.data()), 2 * kFrameBytes, &ok), kSOk);
  EXPECT_EQ(ok, kVariantTrue);
  ASSERT_EQ(pipe->ProcessData(reinterpret_cast<std::uintptr_t>(audio.data() + 2 * kFrameBytes), 3 * kFrameBytes, &ok),
            kSOk);
  EXPECT_EQ(ok, kVariantTrue);
  EXPECT_EQ(pipe->CloseFile(), kSOk) << pipe->LastError();
  EXPECT_EQ(tapped, audio);

  const std::string decoded = dir.File("one.wav");
  ASSERT_TRUE(RunToEnd({"flac", "--silent", "-d", "-o", decoded, output}));
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(ReadWavData(decoded, [&](auto bytes) { back.insert(back.end(), bytes.begin(), bytes.end()); }, error))
      << error;
  EXPECT_EQ(back, audio);
}

TEST(CliEncoderPipeTest, AMissingProgramIsNamedBeforeAnythingStarts) {
  ScopedPath path("/nonexistent-folder");
  for (const auto& [format, program] : {std::pair{AudioFormat::Flac, "'flac'"}, std::pair{AudioFormat::Mp3, "'lame'"}}) {
    std::string error;
    EXPECT_EQ(EncoderPipe::Create(format, error), nullptr);
    EXPECT_NE(error.find(program), std::string::npos) << error;
    EXPECT_NE(error.find("not on PATH"), std::string::npos) << error;
  }
}

TEST(CliEncoderPipeTest, UndeclaredFilesAndFailingProgramsAreRefused) {
  if (!FindProgram("flac")) GTEST_SKIP() << "flac is not installed";
  testing::TempDir dir;
  std::string error;
  auto pipe = EncoderPipe::Create(AudioFormat::Flac, error);
  ASSERT_NE(pipe, nullptr);
  VariantBool ok = kVariantTrue;
  EXPECT_EQ(pipe->CreateFile(dir.File("undeclared.flac"), &ok), kSOk);
  EXPECT_EQ(ok, kVariantFalse);
  EXPECT_NE(pipe->LastError().find("no length"), std::string::npos);

  // flac cannot write into a folder that does not exist, so the file does not close well.
  const std::string unwritable = dir.File("missing/x.flac");
  pipe->ExpectFile(unwritable, 1);
  ASSERT_EQ(pipe->CreateFile(unwritable, &ok), kSOk);
  const auto audio = Audio(1);
  (void)pipe->ProcessData(reinterpret_cast<std::uintptr_t>(audio.data()), kFrameBytes, &ok);
  EXPECT_LT(pipe->CloseFile(), 0);
  EXPECT_NE(pipe->LastError().find("failed on"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST(CliFindProgramTest, SearchesOnlyAbsoluteFoldersOfPath) {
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
}  // namespace pelorin::cli
