// A plan run against the control on a virtual drive, as the command line drives it: what the
// observer hears, in what order, and what the record says of each file.
#include "ripper/rip_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_rig.h"
#include "engine/extraction_types.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/track_checksums.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

// Writes down each call as a line; says stop at the status of its choosing.
class RecordingObserver final : public RipObserver {
 public:
  void RunStarted() override { lines.push_back("start"); }
  void FileStarted(const FileProgress& file) override {
    lines.push_back("file " + std::to_string(file.queueId) + " " + std::to_string(file.start) + "-" +
                    std::to_string(file.end));
  }
  void Status(std::int32_t status, std::int32_t, const FileProgress* file) override {
    // Reading statuses are kept out of the lines so that the exact list a test expects does not
    // depend on how often progress is reported. One that arrives without a file is still written
    // down, and would make that comparison fail.
    if (status != ReadingData) lines.push_back("status " + std::to_string(status));
    if (status == ReadingData && file == nullptr) lines.push_back("reading outside a file");
    // Waits until the file has moved past its start, so a stopped file holds some frames. The
    // answer is worked out afresh at each status and is not latched.
    stopNow = stopAtStatus && status == *stopAtStatus && file != nullptr && file->reached > file->start;
  }
  void FileEnded() override { lines.push_back("end of file"); }
  void RunEnded() override { lines.push_back("end"); }
  bool StopRequested() override {
    ++asked;
    if (stopNow) ++yes;
    // Counts the asking that got the yes as well, so 1 means that no further question followed.
    if (yes > 0) ++askedAfterYes;
    return stopNow;
  }

  std::vector<std::string> lines;
  std::optional<std::int32_t> stopAtStatus;
  bool stopNow = false;
  int asked = 0;
  int yes = 0;
  int askedAfterYes = 0;
};

struct Rig {
  Rig() : control(rig.Control()) { control.OpenDrive(0); }

  // Needs the drive that the constructor opened, since the layout is read through the control. The
  // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  RipPlan Plan(const std::vector<int>& tracks) {
    RipRequest request;
    request.outDir = dir.Path();
    request.tracks = tracks;
    auto disc = ReadDiscLayout(control);
    EXPECT_TRUE(disc.has_value());
    auto plan = PlanRip(*disc, request);
    EXPECT_TRUE(plan.Ok()) << plan.Error();
    return *plan;
  }

  std::shared_ptr<RipOutput> Output(const RipPlan& plan) {
    return RipOutput::Create(plan, AudioFormat::Wav);
  }

  // The order of these members matters: control is a reference taken from rig, so rig must be
  // declared first. The folder is declared before both and is therefore removed last.
  testing::TempDir dir;
  testing::ControlRig rig{{{'D', testing::AudioDrive()}}};
  CPelorinCtrl& control;
};

// Takes the expected audio straight from the disc image, past the drive and the control, so a
// fault in either shows up as a difference.
std::vector<std::uint8_t> DiscAudio(const PlannedFile& file) {
  std::vector<std::uint8_t> bytes(file.Frames() * std::size_t{kFrameBytes});
  EXPECT_TRUE(testing::ThreeTrackDisc()->ReadStream(std::int64_t{file.start} * kFrameBytes, bytes.data(), bytes.size()));
  return bytes;
}

TEST(RipperRipRunTest, TheObserverHearsEveryEventInOrderAndTheRecordHoldsTheDiscsAudio) {
  Rig rig;
  // Asked for out of disc order: track 3 is ripped first and gets queue id 1, track 1 gets queue
  // id 2. The ids count places in the plan and are not track numbers.
  const RipPlan plan = rig.Plan({3, 1});
  RecordingObserver observer;
  const auto summary = RunPlan(rig.rig.Host(), plan, rig.Output(plan), observer);
  ASSERT_TRUE(summary.Ok()) << summary.Error();
  EXPECT_EQ(observer.lines, (std::vector<std::string>{"start", "file 1 3750-4500", "end of file", "file 2 0-2250",
                                                      "end of file", "end"}));
  EXPECT_EQ(observer.yes, 0);
  ASSERT_EQ(summary->files.size(), 2u);
  EXPECT_TRUE(summary->AllComplete());
  for (const FileResult& file : summary->files) {
    SCOPED_TRACE(file.planned.name);
    // The planned file goes in with the audio because AccurateRip sums leave out samples at the
    // start of the first track and the end of the last, and these two files are just those tracks.
    TrackChecksums expected(file.planned);
    expected.Add(DiscAudio(file.planned));
    EXPECT_EQ(file.frames, file.planned.Frames());
    EXPECT_EQ(file.crc32, expected.Crc());
    // Both sums are optional, so the test must end here if either is missing, before they are
    // dereferenced below.
    ASSERT_TRUE(file.accurateRipV1 && file.accurateRipV2);
    EXPECT_EQ(*file.accurateRipV1, expected.Accurate()->V1());
    EXPECT_EQ(*file.accurateRipV2, expected.Accurate()->V2());
    // A run is one pass: its files wait under their marked names for the rip's verdict.
    EXPECT_EQ(file.place.kind, FilePlace::Kind::Marked);
    EXPECT_EQ(file.writtenAs, MarkedPath(file.planned).string());
    EXPECT_FALSE(std::filesystem::exists(file.planned.path));
  }
}

TEST(RipperRipRunTest, AStopCancelsOnceAndLeavesTheRestUnreached) {
  Rig rig;
  const RipPlan plan = rig.Plan({1, 2});
  RecordingObserver observer;
  // The stop comes at the first reading status that shows progress within file 1, which is why
  // that file ends partly written and file 2 is never started.
  observer.stopAtStatus = ReadingData;
  const auto summary = RunPlan(rig.rig.Host(), plan, rig.Output(plan), observer);
  // A cancelled run still returns a summary and not an error; the cancelling is recorded in the
  // progress of the file it cut.
  ASSERT_TRUE(summary.Ok()) << summary.Error();
  EXPECT_EQ(observer.yes, 1);
  // Once it said yes it is not asked again.
  EXPECT_EQ(observer.askedAfterYes, 1);
  ASSERT_EQ(summary->files.size(), 2u);
  const FileResult& cut = summary->files[0];
  ASSERT_TRUE(cut.progress);
  EXPECT_EQ(cut.progress->failure, Cancelled);
  EXPECT_GT(cut.frames, 0u);
  EXPECT_LT(cut.frames, cut.planned.Frames());
  EXPECT_FALSE(summary->files[1].progress);
  EXPECT_FALSE(summary->AllComplete());
}

}  // namespace
}  // namespace pelorin::ripper
