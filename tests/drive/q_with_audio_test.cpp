// The Q sub-channel taken with the audio in the same READ CD: formatted where the drive gives
// it, raw P-W where only that is given, and audio alone from a drive that refuses both, with the
// caller's frames the same in every case.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "drive_rig.h"
#include "emulator/handlers/q_frames.h"

namespace pelorin::testing {
namespace {

class Recorder final : public QListener {
 public:
  void FrameQ(std::int32_t frame, std::span<const std::uint8_t, kQBytes> q) override {
    frames.emplace_back(frame, std::vector<std::uint8_t>(q.begin(), q.end()));
  }
  std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> frames;
};

std::vector<std::uint8_t> ByteTens(const DriveRig& rig) {
  std::vector<std::uint8_t> selections;
  for (const auto& command : rig.Commands()) {
    if (command.Opcode() == 0xBE) selections.push_back(command.cdb[10]);
  }
  return selections;
}

TEST(QWithAudioTest, TheDriveGivesEachFramesQWithItsAudioInTheFormItCan) {
  emulator::DriveProfile rawToo;
  rawToo.capabilities[3] |= 0x04;  // byte 5 bit 2: R-W (so raw P-W) supported
  emulator::DriveProfile refusing = rawToo;
  refusing.subChannelWithAudio = false;
  emulator::FaultPlan formattedRefused;
  formattedRefused.failingCommands.push_back({.opcode = 0xBE, .sense = emulator::sense::kInvalidFieldInCdb, .times = 1});
  emulator::FaultPlan bothRefused;
  bothRefused.failingCommands.push_back({.opcode = 0xBE, .sense = emulator::sense::kInvalidFieldInCdb, .times = 2});
  struct Case {
    const char* name;
    emulator::DriveProfile profile;
    emulator::FaultPlan faults;
    QWithAudio form;
    std::vector<std::uint8_t> selections;  // byte 10 of each READ CD, both reads
  } const cases[] = {
      {"formatted Q", {}, {}, QWithAudio::FormattedQ, {0x02, 0x02}},
      {"raw P-W once formatted Q is refused", rawToo, formattedRefused, QWithAudio::RawPw, {0x02, 0x01, 0x01}},
      {"formatted Q refused, and raw P-W not claimed", {}, formattedRefused, QWithAudio::Refused, {0x02, 0x00, 0x00}},
      {"both refused", rawToo, bothRefused, QWithAudio::Refused, {0x02, 0x01, 0x00, 0x00}},
      {"no sub-channel with audio", refusing, {}, QWithAudio::Refused, {0x02, 0x01, 0x00, 0x00}},
  };
  const auto disc = AudioDisc();
  emulator::FaultPlan damage;
  damage.badQCrc.push_back({.firstFrame = 4490, .endFrame = 4510, .every = 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator::FaultPlan faults = c.faults;
    faults.badQCrc = damage.badQCrc;
    DriveRig rig(MakeDevice(disc, c.profile, faults));
    rig.Drive().SetReadMethod(cddaReadMMC1);
    Recorder recorder;
    rig.Drive().ListenForQ(&recorder);
    rig.ForgetCommands();
    // Across the boundary of tracks 1 and 2, damaged frames among them; then on from there.
    for (const std::int32_t first : {4495, 4505}) {
      std::vector<std::uint8_t> read(10 * 2352), expected(10 * 2352);
      ASSERT_TRUE(disc->ReadStream(std::int64_t{first} * 2352, expected.data(), expected.size()));
      ASSERT_EQ(rig.Drive().ReadFrames(first, 10, read.data(), static_cast<std::uint32_t>(read.size())), cdNoError);
      EXPECT_EQ(read, expected);
    }
    EXPECT_EQ(rig.Drive().QWithAudioForm(), c.form);
    EXPECT_EQ(ByteTens(rig), c.selections);
    // The frames read with their Q are the drive's work as much as frames read alone.
    EXPECT_EQ(rig.Drive().CommandTimeSoFar().audioFrames, 20u);
    if (c.form == QWithAudio::Refused) {
      EXPECT_TRUE(recorder.frames.empty());
      continue;
    }
    ASSERT_EQ(recorder.frames.size(), 20u);
    for (std::size_t i = 0; i < recorder.frames.size(); ++i) {
      const auto [frame, q] = recorder.frames[i];
      EXPECT_EQ(frame, 4495 + static_cast<std::int32_t>(i));
      const auto expected = emulator::QFrameAt(*disc, damage.badQCrc, frame);
      EXPECT_EQ(q, std::vector<std::uint8_t>(expected.begin(), expected.end())) << frame;
    }
  }
}

// A read that fails on the disc fails with its own sense, and says nothing of the sub-channel:
// the next read still brings Q. Without a listener nothing changes at all.
TEST(QWithAudioTest, AReadErrorIsNoRefusalAndNoListenerReadsAudioAlone) {
  emulator::FaultPlan faults;
  faults.readErrors.push_back({.firstFrame = 200, .endFrame = 201, .failingAttempts = 1});
  DriveRig rig(MakeDevice(AudioDisc(), {}, faults));
  ASSERT_TRUE(rig.Drive().PrepareAudioRead());
  Recorder recorder;
  rig.Drive().ListenForQ(&recorder);
  rig.ForgetCommands();
  std::vector<std::uint8_t> buffer(10 * 2352);
  EXPECT_EQ(rig.Drive().ReadFrames(195, 10, buffer.data(), static_cast<std::uint32_t>(buffer.size())),
            cdReadUnrecovered);
  EXPECT_EQ(rig.Drive().ReadFrames(195, 10, buffer.data(), static_cast<std::uint32_t>(buffer.size())), cdNoError);
  EXPECT_EQ(rig.Drive().QWithAudioForm(), QWithAudio::FormattedQ);
  EXPECT_EQ(ByteTens(rig), (std::vector<std::uint8_t>{0x02, 0x02}));
  EXPECT_EQ(recorder.frames.size(), 10u);

  rig.Drive().ListenForQ(nullptr);
  rig.ForgetCommands();
  EXPECT_EQ(rig.Drive().ReadFrames(195, 10, buffer.data(), static_cast<std::uint32_t>(buffer.size())), cdNoError);
  EXPECT_EQ(ByteTens(rig), (std::vector<std::uint8_t>{0x00}));
  EXPECT_EQ(recorder.frames.size(), 10u);
}

}  // namespace
}  // namespace pelorin::testing
