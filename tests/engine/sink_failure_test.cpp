// What a run does when its sink fails: the statuses, the files left behind, and the entries
// that still follow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/extraction_types.h"
#include "engine/wav_file_sink.h"
#include "engine_rig.h"
#include "file_size_limit.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using ::testing::ElementsAreArray;
using testing::EngineRig;
using testing::FrameRead;
using testing::StatusText;
using testing::SyntheticDisc;
using testing::TempDir;

constexpr std::int32_t s = 1000;

std::string Status(std::int32_t code, std::int32_t frame) { return "status " + StatusText(code, frame); }

TEST(SinkFailure, FilesThatCannotBeCreatedAreSkippedAndTheRunGoesOn) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  const std::string missing = dir.File("no/such/folder.wav");
  const std::string good = dir.File("good.wav");
  rig.Worker().AddEntry(s, s + 10, missing, 1);
  rig.Worker().AddEntry(s, s + 10, "", 2);
  rig.Worker().AddEntry(s + 20, s + 30, good, 3);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  EXPECT_THAT(rig.Recorder().Sequence(),
              ElementsAreArray(std::vector<std::string>{
                  "start", "file+ " + missing + " 1000 1010 1", Status(FileCreateError, 0), "file- " + missing,
                  "file+  1000 1010 2", Status(FileCreateError, 0), "file- ", "file+ " + good + " 1020 1030 3",
                  Status(ReadingData, s + 30), Status(ReadingData, s + 30), "file- " + good, "end"}));
  EXPECT_THAT(rig.Reads(), ElementsAreArray(std::vector<FrameRead>{{s + 20, 10}}));
  const auto wav = testing::ParseWav(good);
  ASSERT_TRUE(wav.has_value());
  EXPECT_TRUE(wav->data == rig.Frames(s + 20, 10));
}

#ifndef _WIN32
TEST(SinkFailure, AFullDiskAbortsTheFileAtItsFirstBlock) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  rig.Worker().AddEntry(s, s + 100, "/dev/full", 1);
  rig.Worker().AddEntry(s, s + 5, dir.File("after.wav"), 2);
  WavFileSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  EXPECT_THAT(rig.Recorder().Statuses(),
              ElementsAreArray(std::vector<std::string>{StatusText(FileWriteError, s), StatusText(FileAborted, s),
                                                        StatusText(ReadingData, s), StatusText(ReadingData, s + 5),
                                                        StatusText(ReadingData, s + 5)}));
}

TEST(SinkFailure, ADiskFullPartWayLeavesAValidFileOfWhatWasWritten) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  const std::string path = dir.File("partial.wav");
  rig.Worker().AddEntry(s, s + 100, path, 1);
  WavFileSink sink;
  {
    // Room for the header, two blocks and a little of the third.
    testing::FileSizeLimit limit(44 + 54 * 2352 + 1000);
    ASSERT_TRUE(rig.Extract(sink));
  }
  EXPECT_THAT(rig.Recorder().Statuses(),
              ElementsAreArray(std::vector<std::string>{StatusText(ReadingData, s + 27), StatusText(ReadingData, s + 54),
                                                        StatusText(FileWriteError, s + 54),
                                                        StatusText(FileAborted, s + 54),
                                                        StatusText(ReadingData, s + 54)}));
  const auto wav = testing::ParseWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->dataSize, 54u * 2352);
  EXPECT_EQ(wav->riffSize, 54u * 2352 + 36);
  EXPECT_TRUE(wav->data == rig.Frames(s, 54));
  testing::ExpectToolsSeeFrames(path, 54);
}
#endif

// A sink that finishes its files but reports that it could not.
class UnclosableSink : public WavFileSink {
 public:
  bool CloseFile() override {
    WavFileSink::CloseFile();
    return false;
  }
};

TEST(SinkFailure, AFailedCloseIsReportedBeforeTheFileEnd) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  const std::string path = dir.File("close.wav");
  rig.Worker().AddEntry(s, s + 5, path, 1);
  UnclosableSink sink;
  ASSERT_TRUE(rig.Extract(sink));
  EXPECT_THAT(rig.Recorder().Sequence(),
              ElementsAreArray(std::vector<std::string>{"start", "file+ " + path + " 1000 1005 1",
                                                        Status(ReadingData, s + 5), Status(ReadingData, s + 5),
                                                        Status(FileCloseError, 0), "file- " + path, "end"}));
}

}  // namespace
}  // namespace pelorin
