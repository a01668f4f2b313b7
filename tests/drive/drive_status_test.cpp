// Where the drive is in a play, and the commands that depend on the disc's records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "drive_rig.h"
#include "emulator/mechanism/clock.h"
#include "transport/transport_rig.h"

namespace pelorin::testing {
namespace {

using namespace std::chrono_literals;

struct Status {
  std::int16_t track = -1;
  std::int32_t position = -1;
  eCDStatus status = statusNoStatus;
  friend bool operator==(const Status&, const Status&) = default;
};

std::ostream& operator<<(std::ostream& out, const Status& s) {
  return out << "{track " << s.track << ", position " << s.position << ", status " << s.status << "}";
}

Status StatusOf(CDDrive& drive) {
  Status s;
  drive.GetStatus(s.track, s.position, s.status);
  return s;
}

class StatusTest : public ::testing::Test {
 protected:
  std::shared_ptr<emulator::ManualClock> clock_ = std::make_shared<emulator::ManualClock>();
  DriveRig rig_{MakeDevice(AudioDisc(), {}, {}, clock_)};
};

TEST_F(StatusTest, PlayReportsTheLivePositionAndItsTrack) {
  ASSERT_TRUE(rig_.Drive().PlayRange(4600, 9000));
  clock_->Advance(2s);
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{2, 4750, statusAudioPlaying}));
}

TEST_F(StatusTest, PauseLatchHoldsTheFirstPausedPositionUntilPlayIsSeen) {
  ASSERT_TRUE(rig_.Drive().PlayRange(0, 4500));
  clock_->Advance(2s);
  ASSERT_TRUE(rig_.Drive().Pause());
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{1, 150, statusAudioPaused}));

  // The drive moves on and pauses again, unseen; the host still gets the first pause.
  ASSERT_TRUE(rig_.Drive().Resume());
  clock_->Advance(1s);
  ASSERT_TRUE(rig_.Drive().Pause());
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{1, 150, statusAudioPaused}));
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{1, 150, statusAudioPaused}));

  // Seeing play clears the latch, so the next pause is latched afresh.
  ASSERT_TRUE(rig_.Drive().Resume());
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{1, 225, statusAudioPlaying}));
  clock_->Advance(1s);
  ASSERT_TRUE(rig_.Drive().Pause());
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{1, 300, statusAudioPaused}));
}

TEST_F(StatusTest, CompletedPlayAndIdleDriveReportMediaLoaded) {
  ASSERT_TRUE(rig_.Drive().PlayRange(4400, 4500));
  clock_->Advance(2s);
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{0, 0, statusMediaLoaded}));  // play completed
  EXPECT_EQ(StatusOf(rig_.Drive()), (Status{0, 0, statusMediaLoaded}));  // no current status
}

TEST(StatusEmptyTrayTest, FailsAsNoMediaWithTheSenseKept) {
  TemporaryLog log;
  DriveRig rig(MakeDevice(nullptr), &log.Writer());
  ASSERT_TRUE(rig.Initialized());
  EXPECT_EQ(StatusOf(rig.Drive()), (Status{0, 0, statusNoMedia}));
  EXPECT_EQ(rig.Drive().MapSenseToError(rig.Drive().GetSenseTriple()), cdMediaNotPresent);
  EXPECT_NE(log.Text().find("GetStatus Failed.  - D: "), std::string::npos);
}

class PlayTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An enhanced disc: two audio tracks, then a data track in a second session.
    auto disc = emulator::DiscImage::Synthetic(
        {.tracks = {{.frames = 4500}, {.frames = 4500}, {.frames = 4500, .data = true, .session = 2}}});
    rig_ = std::make_unique<DriveRig>(MakeDevice(disc), &log_.Writer());
    ASSERT_TRUE(rig_->Drive().ReadTableOfContents());
    ASSERT_EQ(rig_->Drive().GetTableOfContents().LastTrackNumber(), 3);
    // A failure to compare the sense with afterwards.
    ASSERT_FALSE(rig_->Drive().Resume());
    rig_->ForgetCommands();
  }

  TemporaryLog log_;
  std::unique_ptr<DriveRig> rig_;
};

TEST_F(PlayTrackTest, RefusesWhatIsNoAudioTrackWithoutSendingAnything) {
  const SenseTriple before = rig_->Drive().GetSenseTriple();
  for (const std::int16_t track : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{4}, std::int16_t{3}}) {
    EXPECT_FALSE(rig_->Drive().PlayTrack(track)) << track;
  }
  EXPECT_TRUE(rig_->Commands().empty());
  EXPECT_EQ(rig_->Drive().GetSenseTriple(), before);
  const std::string text = log_.Text();
  EXPECT_EQ(text.find("PlayRange"), std::string::npos);
}

TEST_F(PlayTrackTest, PlaysTheTrackAsLastRead) {
  EXPECT_TRUE(rig_->Drive().PlayTrack(2));
  EXPECT_EQ(rig_->Opcodes(), (std::vector<std::uint8_t>{0xA5}));
}

TEST(DiscRecordsTest, FailedReadClearsWhatAnEarlierReadFound) {
  DriveRig rig(MakeDevice(AudioDisc()));
  ASSERT_EQ(rig.Drive().GetTableOfContents().LastTrackNumber(), 3);
  ASSERT_EQ(rig.Drive().GetDiscInfo().valid, 1u);
  TrackInformation track;
  ASSERT_TRUE(rig.Drive().ReadTrackInfo(track, 1, 2));
  EXPECT_EQ(track.valid, 1u);

  rig.Device().ChangeDisc(nullptr);

  EXPECT_FALSE(rig.Drive().ReadTableOfContents());
  EXPECT_EQ(rig.Drive().GetTableOfContents().LastTrackNumber(), 0);
  const DiscInformation& disc = rig.Drive().GetDiscInfo();
  EXPECT_EQ(disc.valid, 0u);
  EXPECT_EQ(disc.reply, DiscInformation{}.reply);
  EXPECT_FALSE(rig.Drive().ReadTrackInfo(track, 1, 2));
  EXPECT_EQ(track.valid, 0u);
  EXPECT_EQ(track.reply, TrackInformation{}.reply);
}

TEST(DiscRecordsTest, AtipOfAPressedDiscReadsAsEmpty) {
  auto recordable = emulator::DiscImage::Synthetic({.tracks = {{.frames = 4500}}, .recordable = true});
  DriveRig rig(MakeDevice(recordable));
  const auto atip = rig.Drive().GetATIPInfo().reply;
  EXPECT_NE(atip, AtipInformation{}.reply);

  rig.Device().ChangeDisc(AudioDisc());
  EXPECT_FALSE(rig.Drive().ReadATIPInfo());
  EXPECT_EQ(rig.Drive().GetATIPInfo().reply, AtipInformation{}.reply);
}

TEST(ReadinessTest, WaitTestsOnceMoreThanItsLimit) {
  struct Case {
    std::uint32_t notReady;
    std::uint32_t limit;
    bool ready;
    std::size_t tests;
  };
  for (const Case c : {Case{0, 0, true, 1}, Case{5, 0, false, 1}, Case{5, 3, false, 4}, Case{2, 3, true, 3}}) {
    emulator::FaultPlan faults;
    faults.notReadyCommands = c.notReady;
    DriveRig rig(MakeDevice(AudioDisc(), {}, faults));
    // Initialisation needs no medium, so the not-ready answers are all still to come.
    EXPECT_EQ(rig.Drive().WaitUntilReady(c.limit), c.ready) << c.notReady << "/" << c.limit;
    EXPECT_EQ(rig.Opcodes(), std::vector<std::uint8_t>(c.tests, 0x00)) << c.notReady << "/" << c.limit;
  }
}

TEST(ReadinessTest, EmptyDriveIsNotReadyForWantOfAMedium) {
  DriveRig rig(MakeDevice(nullptr));
  EXPECT_EQ(rig.Drive().GetSenseTriple(), SenseTriple{});
  EXPECT_FALSE(rig.Drive().IsReady());
  EXPECT_EQ(rig.Drive().GetSenseTriple(), (SenseTriple{0x02, 0x3A, 0x01}));
}

// Operations built on others reach them through the object, so a derived drive changes them.
class ScriptedDrive : public CDDrive {
 public:
  bool IsReady() override { return ++readinessTests > 2; }
  bool ReadTableOfContents() override {
    ++tableReads;
    return false;
  }
  int readinessTests = 0;
  int tableReads = 0;
};

TEST(DerivedDriveTest, ReplacedOperationsAreTheOnesUsed) {
  ScriptedDrive drive;
  CDDrive& base = drive;
  EXPECT_TRUE(base.WaitUntilReady(5));
  EXPECT_EQ(drive.readinessTests, 3);
  base.GetTableOfContents();
  EXPECT_EQ(drive.tableReads, 1);
}

}  // namespace
}  // namespace pelorin::testing
