// Single commands against a fresh drive: status and sense, as a real drive answers them.
#include <gtest/gtest.h>

#include <functional>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// Runs a table of command blocks, each against its own newly built drive, and checks that the
// drive answers GOOD or with one exact sense triple. A CommandCase carries the bytes, the data
// length, the expected sense and an optional setup that alters the drive's profile or fault plan
// before the drive is built. The parameterized test turns each row into a named test, so a new
// case needs only a new row. Two separate tests check what the table does not look at: the raw
// sense bytes and the contents of the INQUIRY reply.
struct CommandCase {
  const char* name;
  // Sent as it stands, so a row can give a block of the wrong length on purpose, such as six bytes
  // for opcode 0x28.
  std::vector<std::uint8_t> cdb;
  // Size of the data transfer handed to Send, 0 for commands that move no data. It is separate
  // from the allocation length inside the command block, and nothing here checks that the two
  // agree.
  std::uint32_t dataLength;
  std::optional<SenseTriple> sense;  // nothing: GOOD
  // May be empty, so it is tested before the call. It changes the defaults in place, and a row
  // names only what differs from them.
  std::function<void(DriveProfile&, FaultPlan&)> setup = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The leading colons are needed: inside this namespace a plain
// testing:: would find pelorin::emulator::testing first.
std::string CaseName(const ::testing::TestParamInfo<CommandCase>& param) { return param.param.name; }

class EmulatorCommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EmulatorCommandTable, AnswersAsARealDrive) {
  const CommandCase& c = GetParam();
  DriveProfile profile;
  FaultPlan faults;
  // Has to come before the drive is built, because the profile and the faults reach it through the
  // constructor. Both are local to the test, so one row's changes cannot leak into the next.
  if (c.setup) c.setup(profile, faults);
  VirtualDrive drive(MixedDisc(), profile, faults);
  const Answer answer = Send(drive, c.cdb, c.dataLength);
  if (c.sense) {
    EXPECT_EQ(answer.status, platform::kScsiStatusCheckCondition);
    // Both sides are compared as text, so a mismatch prints readable triples in the form 05/24/00.
    EXPECT_EQ(FormatSense(answer.sense), FormatSense(*c.sense));
  } else {
    EXPECT_TRUE(answer.Good()) << FormatSense(answer.sense);
    // GOOD alone is not enough: a command that succeeds must not hand back sense bytes either.
    EXPECT_TRUE(answer.senseBytes.empty());
  }
}

const std::vector<std::uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};
// The allocation length 0x0324 is 804, room for the largest reply: a 4-byte header and 8 bytes for
// each of 99 tracks and the lead-out.
const std::vector<std::uint8_t> kReadToc = {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24, 0};

// Replaces the whole set instead of adding to it, so the drive also loses the read commands it has
// by default. Rows use it both to enable a vendor command and to take READ CD away.
void OnlyReadCommand(DriveProfile& profile, ReadCommand command) { profile.readCommands = ReadCommands({command}); }

// Addresses follow the layout of MixedDisc, whose data track begins at 3650 and whose lead-out is
// at 4650. So 3700 (0x0E74) is data, a read of 12 blocks from 4640 ends at 4652, past the disc,
// and so does a play of 4096 frames from 0x1200 = 4608. That play starts on the data track yet
// expects kLbaOutOfRange, so the range is checked before the track type. The count 0xFFFFFFF0 is
// -16 when signed and must be refused, while a count of 0 is GOOD.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorCommandTable,
    ::testing::Values(
        CommandCase{"inquiry", {0x12, 0, 0, 0, 36, 0}, 36, {}},
        CommandCase{"inquiry_vital_product_data", {0x12, 1, 0x80, 0, 36, 0}, 36, sense::kInvalidFieldInCdb},
        CommandCase{"unknown_opcode", {0xFF, 0, 0, 0, 0, 0}, 0, sense::kInvalidCommand},
        CommandCase{"read_12_not_implemented", {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 2352, sense::kInvalidCommand},
        CommandCase{"block_shorter_than_its_command", {0x28, 0, 0, 0, 0, 0}, 2352, sense::kInvalidFieldInCdb},
        CommandCase{"test_unit_ready", kTestUnitReady, 0, {}},
        CommandCase{"open_tray_not_ready", kTestUnitReady, 0, sense::kNoMediumTrayOpen,
                    [](DriveProfile&, FaultPlan& f) { f.tray = TrayState::Open; }},
        CommandCase{"empty_tray_not_ready", kTestUnitReady, 0, sense::kNoMediumTrayClosed,
                    [](DriveProfile&, FaultPlan& f) { f.tray = TrayState::Empty; }},
        CommandCase{"open_tray_has_no_toc", kReadToc, 804, sense::kNoMediumTrayOpen,
                    [](DriveProfile&, FaultPlan& f) { f.tray = TrayState::Open; }},
        CommandCase{"inquiry_needs_no_disc", {0x12, 0, 0, 0, 36, 0}, 36, {},
                    [](DriveProfile&, FaultPlan& f) { f.tray = TrayState::Empty; }},
        CommandCase{"becoming_ready", kTestUnitReady, 0, sense::kBecomingReady,
                    [](DriveProfile&, FaultPlan& f) { f.notReadyCommands = 1; }},
        CommandCase{"mode_sense_10", {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 0xFF, 0}, 255, {}},
        CommandCase{"mode_sense_10_rejected", {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 0xFF, 0}, 255,
                    sense::kInvalidCommand, [](DriveProfile& p, FaultPlan&) { p.tenByteModeCommands = false; }},
        CommandCase{"mode_sense_6_rejected", {0x1A, 0x08, 0x2A, 0, 0xFF, 0}, 255, sense::kInvalidCommand,
                    [](DriveProfile& p, FaultPlan&) { p.sixByteModeCommands = false; }},
        CommandCase{"mode_sense_unknown_page", {0x1A, 0x08, 0x01, 0, 0xFF, 0}, 255, sense::kInvalidFieldInCdb},
        CommandCase{"mode_sense_saved_values", {0x1A, 0x08, 0xEA, 0, 0xFF, 0}, 255,
                    sense::kSavingParametersNotSupported},
        CommandCase{"read_toc_full_toc_format", {0x43, 0, 2, 0, 0, 0, 0, 0x03, 0x24, 0}, 804,
                    sense::kInvalidFieldInCdb},
        CommandCase{"read_toc_starting_track_past_last", {0x43, 0, 0, 0, 0, 0, 4, 0x03, 0x24, 0}, 804,
                    sense::kInvalidFieldInCdb},
        CommandCase{"atip_of_pressed_disc", {0x43, 2, 4, 0, 0, 0, 0, 0, 0x20, 0}, 32, sense::kInvalidFieldInCdb},
        CommandCase{"read_disc_information", {0x51, 0, 0, 0, 0, 0, 0, 0, 0x86, 0}, 134, {}},
        CommandCase{"read_disc_information_track_resources", {0x51, 2, 0, 0, 0, 0, 0, 0, 0x86, 0}, 134,
                    sense::kInvalidFieldInCdb},
        CommandCase{"read_track_information", {0x52, 1, 0, 0, 0, 2, 0, 0, 0x24, 0}, 36, {}},
        CommandCase{"read_track_information_track_0", {0x52, 1, 0, 0, 0, 0, 0, 0, 0x24, 0}, 36,
                    sense::kInvalidFieldInCdb},
        CommandCase{"read_track_information_no_such_track", {0x52, 1, 0, 0, 0, 9, 0, 0, 0x24, 0}, 36,
                    sense::kInvalidFieldInCdb},
        CommandCase{"read_track_information_past_lead_out", {0x52, 0, 0, 0, 0x20, 0, 0, 0, 0x24, 0}, 36,
                    sense::kLbaOutOfRange},
        CommandCase{"read_cd_past_lead_out", ReadCdBlock(4640, 12, 0x10), 12 * 2352, sense::kLbaOutOfRange},
        CommandCase{"read_cd_negative_address", ReadCdBlock(-1, 1, 0x10), 2352, sense::kLbaOutOfRange},
        CommandCase{"read_cd_raw_sub_channel_without_rw", {0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0x01, 0}, 2352 + 96,
                    sense::kInvalidFieldInCdb},
        CommandCase{"read_cd_c2_without_c2_support", ReadCdBlock(0, 1, 0x12), 2352 + 294, sense::kInvalidFieldInCdb},
        CommandCase{"read_cd_c2", ReadCdBlock(0, 1, 0x12), 2352 + 294, {},
                    [](DriveProfile& p, FaultPlan&) { p.capabilities[3] |= 0x10; }},
        CommandCase{"read_cd_mode1_type_on_audio", ReadCdBlock(0, 1, 0x10, 2), 2352, sense::kIllegalModeForTrack},
        CommandCase{"read_cd_cdda_type_on_data", ReadCdBlock(3700, 1, 0xF8, 1), 2352, sense::kIllegalModeForTrack},
        CommandCase{"read_cd_mode2_type", ReadCdBlock(3700, 1, 0x10, 3), 2352, sense::kIllegalModeForTrack},
        CommandCase{"read_cd_form_the_drive_refuses", ReadCdBlock(0, 1, 0x10), 2352, sense::kInvalidFieldInCdb,
                    [](DriveProfile& p, FaultPlan&) { OnlyReadCommand(p, ReadCommand::ReadCdAllFields); }},
        CommandCase{"read_cd_not_implemented", ReadCdBlock(0, 1, 0x10), 2352, sense::kInvalidCommand,
                    [](DriveProfile& p, FaultPlan&) { OnlyReadCommand(p, ReadCommand::VendorD5); }},
        CommandCase{"read_cd_not_implemented_without_disc", ReadCdBlock(0, 1, 0x10), 2352, sense::kInvalidCommand,
                    [](DriveProfile& p, FaultPlan& f) {
                      OnlyReadCommand(p, ReadCommand::VendorD5);
                      // With no disc in, a check of the medium would answer first if it came
                      // first. The row expects kInvalidCommand, which fixes the order: whether the
                      // drive knows the command is settled before whether it has a disc.
                      f.tray = TrayState::Empty;
                    }},
        CommandCase{"read_10_of_audio_at_2048", Read10Block(0, 1), 2352, sense::kIllegalModeForTrack},
        CommandCase{"read_10_of_data_at_2048", Read10Block(3700, 1), 2048, {}},
        CommandCase{"vendor_d5_not_implemented", {0xD5, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 2352, sense::kInvalidCommand},
        CommandCase{"vendor_d8_sub_code", {0xD8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, 2352 + 16,
                    sense::kInvalidFieldInCdb,
                    [](DriveProfile& p, FaultPlan&) { OnlyReadCommand(p, ReadCommand::VendorD8); }},
        CommandCase{"vendor_d4_of_the_other_length", {0xD4, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 2352, sense::kInvalidCommand,
                    [](DriveProfile& p, FaultPlan&) { OnlyReadCommand(p, ReadCommand::VendorD4Twelve); }},
        CommandCase{"vendor_d5_of_data", {0xD5, 0, 0, 0, 0x0E, 0x74, 0, 0, 1, 0}, 2352, sense::kIllegalModeForTrack,
                    [](DriveProfile& p, FaultPlan&) { OnlyReadCommand(p, ReadCommand::VendorD5); }},
        CommandCase{"play_data_track", {0xA5, 0, 0, 0, 0x0E, 0x74, 0, 0, 0, 10, 0, 0}, 0, sense::kIllegalModeForTrack},
        CommandCase{"play_past_lead_out", {0xA5, 0, 0, 0, 0x12, 0x00, 0, 0, 0x10, 0, 0, 0}, 0, sense::kLbaOutOfRange},
        CommandCase{"play_negative_count", {0xA5, 0, 0, 0, 0x10, 0, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0}, 0,
                    sense::kLbaOutOfRange},
        CommandCase{"play_of_no_frames", {0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
        CommandCase{"pause_without_play", {0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, sense::kCommandSequenceError},
        CommandCase{"sub_channel_unknown_format", {0x42, 0, 0x40, 9, 0, 0, 0, 0, 0x10, 0}, 16,
                    sense::kInvalidFieldInCdb},
        CommandCase{"prevent_without_lock_mechanism", {0x1E, 0, 0, 0, 1, 0}, 0, sense::kInvalidFieldInCdb,
                    [](DriveProfile& p, FaultPlan&) { p.capabilities[4] = 0x08; }},
        CommandCase{"eject_without_eject_mechanism", {0x1B, 1, 0, 0, 2, 0}, 0, sense::kInvalidFieldInCdb,
                    [](DriveProfile& p, FaultPlan&) { p.capabilities[4] = 0x01; }},
        CommandCase{"set_cd_speed", {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 0, {}},
        CommandCase{"failing_command_fault", kReadToc, 804, SenseTriple{0x03, 0x57, 0x00},
                    [](DriveProfile&, FaultPlan& f) { f.failingCommands.push_back({0x43, {0x03, 0x57, 0x00}}); }}),
    CaseName);

TEST(EmulatorCheckCondition, CarriesEighteenBytesOfFixedFormatSense) {
  VirtualDrive drive(MixedDisc());
  const Answer answer = Send(drive, {0xFF, 0, 0, 0, 0, 0});
  // Byte 2 is the sense key, bytes 12 and 13 are the code and its qualifier. Byte 7 counts what
  // follows it, so 10 there makes 8 + 10 = 18 bytes in all.
  const std::vector<std::uint8_t> expected = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0x00, 0, 0, 0, 0};
  EXPECT_EQ(answer.senseBytes, expected);
  EXPECT_EQ(answer.transferred, 0u);
}

TEST(EmulatorInquiry, GivesBlankPaddedIdentityOfTheProfile) {
  DriveProfile profile;
  profile.vendor = "ABCD";
  profile.product = "CD-ROM 40X";
  profile.revision = "1.2";
  // No disc at all: the identity comes from the profile, so INQUIRY has to work without one.
  VirtualDrive drive(nullptr, profile);
  // The buffer of 96 is larger than the allocation length of 36, so the transfer count below shows
  // which of them limits the reply.
  const Answer answer = Send(drive, {0x12, 0, 0, 0, 36, 0}, 96);
  ASSERT_TRUE(answer.Good());
  EXPECT_EQ(answer.transferred, 36u);
  EXPECT_EQ(answer.data[0], 0x05);  // CD/DVD device
  EXPECT_EQ(answer.data[1], 0x80);  // removable
  // Counts the bytes after this one: 36 - 5 = 31.
  EXPECT_EQ(answer.data[4], 31);    // additional length
  // Fixed fields of 8, 16 and 4 characters, 28 in all from byte 8 on. Each is filled up with
  // blanks, so "1.2" gets one and "ABCD" gets four.
  EXPECT_EQ(std::string(answer.data.begin() + 8, answer.data.begin() + 36), "ABCD    CD-ROM 40X      1.2 ");
  EXPECT_EQ(Send(drive, {0x12, 0, 0, 0, 5, 0}, 96).transferred, 5u);  // allocation length cuts the reply
}

}  // namespace
}  // namespace pelorin::emulator::testing
