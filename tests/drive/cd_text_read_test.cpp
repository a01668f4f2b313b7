// The CD-Text read: the header for the length, then the whole answer; a disc or a drive without
// CD-Text gives nothing and leaves no failure behind.
#include <gtest/gtest.h>

#include "drive_rig.h"
#include "emulator/disc/cd_text_packs.h"
#include "transport/transport_rig.h"

namespace pelorin::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::shared_ptr<const emulator::DiscImage> TextDisc() {
  return emulator::DiscImage::Synthetic(
      {.tracks = {{.frames = 4500, .text = {.title = "Overture", .performer = "The Quiet Ensemble"}},
                  {.frames = 4500, .text = {.title = "Coda"}}},
       .metadata = {.text = {.title = "Songs", .performer = "The Quiet Ensemble"}}});
}

TEST(CdTextReadTest, TheHeaderGivesTheLengthOfTheWholeAnswer) {
  const auto disc = TextDisc();
  ASSERT_NE(disc, nullptr);
  const Bytes packs = emulator::CdTextPacks(disc->Metadata().text, disc->Tracks());
  ASSERT_FALSE(packs.empty());
  const auto length = static_cast<std::uint16_t>(packs.size() + 4);
  DriveRig rig(MakeDevice(disc));
  ASSERT_TRUE(rig.Initialized());

  const Bytes answer = rig.Drive().ReadCdText();

  Bytes expected{static_cast<std::uint8_t>((length - 2) >> 8), static_cast<std::uint8_t>(length - 2), 0, 0};
  expected.insert(expected.end(), packs.begin(), packs.end());
  EXPECT_EQ(answer, expected);
  const auto commands = rig.Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].Block(), (Bytes{0x43, 0x00, 0x05, 0, 0, 0, 0, static_cast<std::uint8_t>(length >> 8),
                                        static_cast<std::uint8_t>(length), 0}));
  EXPECT_EQ(commands[1].dataLength, length);
}

TEST(CdTextReadTest, NoCdTextIsNothingAndNoFailure) {
  emulator::FaultPlan refused;
  refused.failingCommands.push_back({.opcode = 0x43, .sense = emulator::sense::kInvalidFieldInCdb});
  struct Case {
    const char* name;
    std::shared_ptr<const emulator::DiscImage> disc;
    emulator::FaultPlan faults;
  };
  const Case cases[] = {
      // The header alone, its length 2.
      {"a disc without CD-Text", AudioDisc(), {}},
      {"a drive that refuses the format", TextDisc(), refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryLog log;
    DriveRig rig(MakeDevice(c.disc, {}, c.faults), &log.Writer());
    ASSERT_TRUE(rig.Initialized());
    const SenseTriple senseBefore = rig.Drive().GetSenseTriple();

    EXPECT_EQ(rig.Drive().ReadCdText(), Bytes{});

    EXPECT_EQ(rig.Opcodes(), (std::vector<std::uint8_t>{0x43}));
    EXPECT_EQ(rig.Drive().GetSenseTriple(), senseBefore);
    EXPECT_EQ(log.Text().find("Failed"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelorin::testing
