// Cancelling threaded runs: where they stop, what the host hears afterwards, and that nothing
// of a run is left once Cancel has returned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/extraction_messages.h"
#include "engine/extraction_types.h"
#include "engine/wav_file_sink.h"
#include "engine_rig.h"
#include "platform/sync.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using ::testing::ElementsAreArray;
using testing::EngineRig;
using testing::Notification;
using testing::SyntheticDisc;
using testing::TempDir;

constexpr std::int32_t s = 1000;

// Cancels the run from inside its own thread right after the given write, so that the
// point of cancellation does not depend on how fast the host is.
class CancellingSink : public WavFileSink {
 public:
  CancellingSink(ExtractionWorker& worker, int cancelAfterWrite) : worker_(worker), cancelAfter_(cancelAfterWrite) {}

  bool WriteData(const std::uint8_t* data, std::int32_t count) override {
    const bool written = WavFileSink::WriteData(data, count);
    if (++writes_ == cancelAfter_) {
      worker_.Cancel();  // on the run's own thread: must not wait for itself
      Reached();
    }
    return written;
  }

  // Runs on the run's thread once the cancellation is set.
  virtual void Reached() {}

 private:
  ExtractionWorker& worker_;
  const int cancelAfter_;
  int writes_ = 0;
};

struct CancelCase {
  const char* name;
  int cancelAfterWrite;
  std::vector<std::string> sequence;  // after "start"
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelPoints : public ::testing::TestWithParam<CancelCase> {};

// Entries: a = 100 frames (writes 1-4), b = 10 frames (write 5), c = 10 frames.
TEST_P(CancelPoints, StopAfterTheBlockAndStartNoLaterEntry) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  rig.Worker().AddEntry(s, s + 100, dir.File("a"), 1);
  rig.Worker().AddEntry(s + 200, s + 210, dir.File("b"), 2);
  rig.Worker().AddEntry(s + 300, s + 310, dir.File("c"), 3);
  CancellingSink sink(rig.Worker(), GetParam().cancelAfterWrite);
  ASSERT_TRUE(rig.Extract(sink));
  std::vector<std::string> expected = {"start"};
  for (const std::string& text : GetParam().sequence) {
    // File texts name the entry by its letter; the test knows the folder.
    const auto letter = text.find('%');
    expected.push_back(letter == std::string::npos ? text : text.substr(0, letter) + dir.File(text.substr(letter + 1)));
  }
  expected.push_back("end");
  EXPECT_THAT(rig.Recorder().Sequence(), ElementsAreArray(expected));
}

const char* const kStartA = "file+ %a 1000 1100 1";
const char* const kStartB = "file+ %b 1200 1210 2";
const char* const kEndA = "file- %a";
const char* const kEndB = "file- %b";

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelPoints,
    ::testing::Values(
        CancelCase{"FirstBlock", 1, {kStartA, "status 7@1027", kEndA, "status 14@1027"}},
        CancelCase{"MiddleBlock", 3, {kStartA, "status 7@1027", "status 7@1054", "status 7@1081", kEndA, "status 14@1081"}},
        CancelCase{"LastBlockOfTheFile",
                   4,
                   {kStartA, "status 7@1027", "status 7@1054", "status 7@1081", "status 7@1100", kEndA,
                    "status 14@1100"}},
        CancelCase{"SecondFile",
                   5,
                   {kStartA, "status 7@1027", "status 7@1054", "status 7@1081", "status 7@1100", "status 7@1100", kEndA,
                    kStartB, "status 7@1210", kEndB, "status 14@1210"}}),
    [](const auto& param) { return std::string(param.param.name); });

// Holds the run inside its sink until released, so that the host's Cancel starts while the
// run is still in the middle of a block.
class HeldSink : public CancellingSink {
 public:
  using CancellingSink::CancellingSink;
  void Reached() override {
    reached.Set();
    release.Wait(platform::kWaitForever);
  }
  platform::ManualResetEvent reached{false};
  platform::ManualResetEvent release{false};
};

TEST(CancelThreadedRun, ReturnsOnlyOnceTheRunHasEnded) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  const std::string path = dir.File("held.wav");
  rig.Worker().AddEntry(s, s + 100, path, 1);
  rig.Worker().AddEntry(s + 200, s + 210, dir.File("later.wav"), 2);
  HeldSink sink(rig.Worker(), 2);
  ASSERT_TRUE(rig.Worker().Setup(&rig.Drive(), &rig.Recorder().Window(), &sink));
  ASSERT_TRUE(rig.Worker().Start());
  sink.reached.Wait(platform::kWaitForever);
  platform::Thread releaser;
  ASSERT_TRUE(releaser.Start([&sink] { sink.release.Set(); }));
  rig.Worker().Cancel();

  // Everything the run does happens before Cancel returns: the device is closed, the file
  // finished, and every notification already posted.
  EXPECT_EQ(rig.Drive().Address()->HeldOpen, 0u);
  const auto wav = testing::ParseWav(path);
  ASSERT_TRUE(wav.has_value());
  EXPECT_EQ(wav->dataSize, 54u * 2352);
  EXPECT_TRUE(rig.Recorder().Received().empty());  // posted, not yet pumped
  rig.Recorder().PumpPending();
  EXPECT_THAT(rig.Recorder().Sequence(),
              ElementsAreArray(std::vector<std::string>{"start", "file+ " + path + " 1000 1100 1", "status 7@1027",
                                                        "status 7@1054", "file- " + path, "status 14@1054", "end"}));
  releaser.Join();
}

// The host cancels at once, wherever the run has got to: whatever it reports must be a whole
// run, ending in file end, Cancelled and extraction end, with no later entry started.
TEST(CancelThreadedRun, AtAnyMomentLeavesAWellFormedRun) {
  EngineRig rig(SyntheticDisc());
  ASSERT_TRUE(rig.Ready());
  TempDir dir;
  const std::string path = dir.File("any.wav");
  for (int id = 1; id <= 3; ++id) rig.Worker().AddEntry(s, s + 300, path, id);
  WavFileSink sink;
  for (int round = 0; round < 20; ++round) {
    const std::size_t before = rig.Recorder().Received().size();
    ASSERT_TRUE(rig.Worker().Setup(&rig.Drive(), &rig.Recorder().Window(), &sink));
    ASSERT_TRUE(rig.Worker().Start());
    rig.Worker().Cancel();
    EXPECT_EQ(rig.Drive().Address()->HeldOpen, 0u);
    rig.Recorder().PumpPending();
    const auto all = rig.Recorder().Sequence();
    const std::vector<std::string> run(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_GE(run.size(), 2u);
    EXPECT_EQ(run.front(), "start");
    EXPECT_EQ(run.back(), "end");
    int open = 0;
    for (const auto& text : run) open += text.rfind("file+", 0) == 0 ? 1 : text.rfind("file-", 0) == 0 ? -1 : 0;
    EXPECT_EQ(open, 0);
    const bool cancelled = run[run.size() - 2].rfind("status 14@", 0) == 0;
    if (cancelled) {
      EXPECT_EQ(run[run.size() - 3], "file- " + path);
      EXPECT_EQ(run[run.size() - 4].substr(0, 9), "status 7@");
    }
  }
}

TEST(CancelThreadedRun, DestroyingTheWorkerStopsTheRunAndFreesWhatWasNeverDelivered) {
  // The leak checker of the sanitizer build fails this test if an entry copy survives.
  auto rig = std::make_unique<EngineRig>(SyntheticDisc());
  ASSERT_TRUE(rig->Ready());
  TempDir dir;
  rig->Worker().AddEntry(s, s + 2000, dir.File("long.wav"), 1);
  WavFileSink sink;
  ASSERT_TRUE(rig->Worker().Setup(&rig->Drive(), &rig->Recorder().Window(), &sink));
  ASSERT_TRUE(rig->Worker().Start());
  rig.reset();
}

}  // namespace
}  // namespace pelorin
