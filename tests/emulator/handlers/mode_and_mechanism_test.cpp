// Mode pages, the block length, and the tray: state that lasts from one command to the next.
#include <gtest/gtest.h>

#include "emulator/drive_fixture.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// Checks settings that one command changes and a later one shows: the block length, the tray lock,
// the read speed, the tray and the countdown to readiness. Each test builds one drive and sends it
// several commands, so the order of the sends is part of the test. Mode select cases come from a
// table and are judged by the sense and by the drive's block length afterwards, while the mode
// sense tests cut replies apart with Bytes. Tray tests use TEST UNIT READY as the probe for what
// the drive holds.
const std::vector<std::uint8_t> kModeSense10 = {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 0xFF, 0};
// The allocation length is in byte 4 here and in bytes 7 and 8 of the ten-byte form. In both, 0x08
// in byte 1 asks for the page without a block descriptor.
const std::vector<std::uint8_t> kModeSense6 = {0x1A, 0x08, 0x2A, 0, 0xFF, 0};
const std::vector<std::uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};
// In byte 4, bit 1 moves the tray and bit 0 tells the direction: 0x02 ejects, 0x03 loads.
const std::vector<std::uint8_t> kEject = {0x1B, 0x01, 0, 0, 0x02, 0};
const std::vector<std::uint8_t> kLoad = {0x1B, 0x01, 0, 0, 0x03, 0};
const std::vector<std::uint8_t> kLock = {0x1E, 0, 0, 0, 0x01, 0};
const std::vector<std::uint8_t> kUnlock = {0x1E, 0, 0, 0, 0x00, 0};

// Does not look at the transferred count or the size of the data: from + length must lie within
// the buffer, or the iterators run past its end.
std::vector<std::uint8_t> Bytes(const Answer& answer, std::size_t from, std::size_t length) {
  return {answer.data.begin() + static_cast<std::ptrdiff_t>(from),
          answer.data.begin() + static_cast<std::ptrdiff_t>(from + length)};
}

TEST(EmulatorModeSense, CapabilitiesPageBehindTheHeaderOfEachForm) {
  VirtualDrive drive(MixedDisc());
  const Answer ten = Send(drive, kModeSense10, 255);
  ASSERT_TRUE(ten.Good());
  EXPECT_EQ(ten.transferred, 8u + 26u);
  // The length field counts what follows itself. Here it is two bytes long, so 34 - 2 = 32; in the
  // six-byte form it is one byte, so 4 + 26 - 1 = 29.
  EXPECT_EQ(Bytes(ten, 0, 8), (std::vector<std::uint8_t>{0x00, 32, 0, 0, 0, 0, 0x00, 0x00}));
  const Answer six = Send(drive, kModeSense6, 255);
  ASSERT_TRUE(six.Good());
  EXPECT_EQ(Bytes(six, 0, 4), (std::vector<std::uint8_t>{29, 0, 0, 0}));
  // The page must be the same in both forms and only start at a different offset, behind a header
  // of 8 or 4 bytes.
  EXPECT_EQ(Bytes(ten, 8, 26), Bytes(six, 4, 26));
  const std::vector<std::uint8_t> page = {0x2A, 0x18, 0x03, 0x00, 0x71, 0x03, 0x29, 0x00, 0x1B, 0x90, 0x01, 0x00,
                                          0x08, 0x00, 0x1B, 0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(six, 4, 26), page);
}

TEST(EmulatorModeSense, BlockDescriptorShowsTheCurrentBlockLength) {
  VirtualDrive drive(MixedDisc());
  ASSERT_TRUE(SelectBlockLength(drive, 2352).Good());
  const Answer ten = Send(drive, {0x5A, 0x00, 0x2A, 0, 0, 0, 0, 0, 0xFF, 0}, 255);
  ASSERT_TRUE(ten.Good());
  EXPECT_EQ(ten.transferred, 8u + 8u + 26u);
  // Byte 1 of the command is 0, so a descriptor comes along: 8 + 8 + 26 - 2 = 40. Byte 7 gives its
  // length, and its last bytes 0x0930 are the 2352 selected above.
  EXPECT_EQ(Bytes(ten, 0, 16), (std::vector<std::uint8_t>{0, 40, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30}));
  EXPECT_EQ(ten.data[16], 0x2A);
}

TEST(EmulatorModeSense, PageFollowsTheLockAndTheSpeed) {
  VirtualDrive drive(MixedDisc());
  ASSERT_TRUE(Send(drive, kLock).Good());
  ASSERT_TRUE(Send(drive, {0xBB, 0, 0x02, 0xC2, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}).Good());  // 706 kB/s
  const Answer page = Send(drive, kModeSense6, 255);
  // Offsets are written as the 4-byte header plus the place in the page. Locking turns the 0x29 of
  // the default page into 0x2B, which is bit 1.
  EXPECT_EQ(page.data[4 + 6], 0x2B);                                       // lock state set
  EXPECT_EQ(Bytes(page, 4 + 14, 2), (std::vector<std::uint8_t>{0x02, 0xC2}));  // current read speed
  // 0xFFFF asks for the highest speed, so the page returns to its default 0x1B90 = 7056.
  ASSERT_TRUE(Send(drive, {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}).Good());
  EXPECT_EQ(Bytes(Send(drive, kModeSense6, 255), 4 + 14, 2), (std::vector<std::uint8_t>{0x1B, 0x90}));
  // Changeable values: nothing on the page can be changed.
  const Answer changeable = Send(drive, {0x1A, 0x08, 0x6A, 0, 0xFF, 0}, 255);
  // 0x6A is page 0x2A with the bits for changeable values. The page code and length stay real, and
  // the bytes after them form a mask in which 0 means fixed.
  EXPECT_EQ(Bytes(changeable, 4, 4), (std::vector<std::uint8_t>{0x2A, 0x18, 0, 0}));
}

// One parameter list and what it must do to a drive. The block length is given for refused lists
// too, since a refusal must leave the default 2048 in place.
struct SelectCase {
  const char* name;
  bool tenByte;
  std::vector<std::uint8_t> list;
  bool strict;  // a profile that does not take an unannounced descriptor
  std::optional<SenseTriple> sense;
  std::uint32_t blockLength;  // afterwards
};

class EmulatorModeSelect : public ::testing::TestWithParam<SelectCase> {};

std::string SelectName(const ::testing::TestParamInfo<SelectCase>& param) { return param.param.name; }

TEST_P(EmulatorModeSelect, SetsTheBlockLengthOrRefusesTheList) {
  const SelectCase& c = GetParam();
  DriveProfile profile;
  profile.acceptsUnannouncedBlockDescriptor = !c.strict;
  VirtualDrive drive(MixedDisc(), profile);
  // Fits lists of up to 255 bytes; a longer one would be cut to its low byte here, and the
  // ten-byte command below leaves its high length byte at 0.
  const auto length = static_cast<std::uint8_t>(c.list.size());
  const std::vector<std::uint8_t> cdb = c.tenByte ? std::vector<std::uint8_t>{0x55, 0, 0, 0, 0, 0, 0, 0, length, 0}
                                                  : std::vector<std::uint8_t>{0x15, 0, 0, 0, length, 0};
  const Answer answer = SendOut(drive, cdb, c.list);
  if (c.sense) {
    EXPECT_EQ(FormatSense(answer.sense), FormatSense(*c.sense));
  } else {
    EXPECT_TRUE(answer.Good()) << FormatSense(answer.sense);
  }
  // Checked on both paths, so a list that is refused after being partly applied would fail here.
  EXPECT_EQ(drive.BlockLength(), c.blockLength);
}

const std::vector<std::uint8_t> kDescriptor2352 = {0, 0, 0, 0, 0, 0, 0x09, 0x30};

// Takes the header by value, so it can be extended and returned without changing the caller's
// vector.
std::vector<std::uint8_t> Join(std::vector<std::uint8_t> header, const std::vector<std::uint8_t>& tail) {
  header.insert(header.end(), tail.begin(), tail.end());
  return header;
}

// A descriptor is announced by an 8 in the last header byte. The unannounced rows send the same
// eight bytes behind a header of zeros, which is accepted unless the profile is strict. The
// refused rows each break one thing: a block length of 0x03E8 = 1000, a density code, a page that
// cannot be set, 4 bytes where the ten-byte header needs 8, and 8 announced descriptor bytes of
// which 2 arrive.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorModeSelect,
    ::testing::Values(
        SelectCase{"six_byte_announced", false, Join({0, 0, 0, 8}, kDescriptor2352), false, {}, 2352},
        SelectCase{"ten_byte_announced", true, Join({0, 0, 0, 0, 0, 0, 0, 8}, kDescriptor2352), false, {}, 2352},
        // The zero header a host's mode select puts before its eight descriptor bytes.
        SelectCase{"six_byte_unannounced", false, Join({0, 0, 0, 0}, kDescriptor2352), false, {}, 2352},
        SelectCase{"ten_byte_unannounced", true, Join({0, 0, 0, 0, 0, 0, 0, 0}, kDescriptor2352), false, {}, 2352},
        SelectCase{"unannounced_on_a_strict_drive", false, Join({0, 0, 0, 0}, kDescriptor2352), true,
                   sense::kInvalidFieldInParameterList, 2048},
        SelectCase{"unsupported_block_length", false, {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}, false,
                   sense::kInvalidFieldInParameterList, 2048},
        SelectCase{"density_code", false, {0, 0, 0, 8, 0x82, 0, 0, 0, 0, 0, 0x09, 0x30}, false,
                   sense::kInvalidFieldInParameterList, 2048},
        SelectCase{"capabilities_page_cannot_be_set", false, {0, 0, 0, 0, 0x2A, 2, 0, 0}, false,
                   sense::kInvalidFieldInParameterList, 2048},
        SelectCase{"list_shorter_than_its_header", true, {0, 0, 0, 0}, false, sense::kParameterListLengthError, 2048},
        SelectCase{"descriptor_longer_than_the_list", false, {0, 0, 0, 8, 0, 0}, false,
                   sense::kParameterListLengthError, 2048}),
    SelectName);

TEST(EmulatorModeSelectFlags, RefusesToSaveAndTakesAnEmptyList) {
  VirtualDrive drive(MixedDisc());
  // The table accepts this same list, so the refusal comes from byte 1, where bit 0 asks for the
  // values to be saved.
  EXPECT_EQ(FormatSense(SendOut(drive, {0x15, 0x11, 0, 0, 12, 0}, Join({0, 0, 0, 8}, kDescriptor2352)).sense),
            "05/24/00");
  EXPECT_TRUE(SendOut(drive, {0x15, 0x10, 0, 0, 0, 0}, {}).Good());
}

TEST(EmulatorTray, LockedTrayRefusesToEject) {
  VirtualDrive drive(MixedDisc());
  ASSERT_TRUE(Send(drive, kLock).Good());
  const Answer refused = Send(drive, kEject);
  EXPECT_EQ(FormatSense(refused.sense), "05/53/02");
  EXPECT_TRUE(Send(drive, kTestUnitReady).Good());  // the disc is still in

  ASSERT_TRUE(Send(drive, kUnlock).Good());
  ASSERT_TRUE(Send(drive, kEject).Good());
  EXPECT_EQ(FormatSense(Send(drive, kTestUnitReady).sense), "02/3A/02");
  // No new disc is given: the ejected one stays on the tray and is ready again once loaded.
  ASSERT_TRUE(Send(drive, kLoad).Good());
  EXPECT_TRUE(Send(drive, kTestUnitReady).Good());
}

TEST(EmulatorTray, OpenTrayOfTheFaultPlanClosesOnLoad) {
  FaultPlan faults;
  faults.tray = TrayState::Open;
  VirtualDrive drive(MixedDisc(), {}, faults);
  EXPECT_EQ(FormatSense(Send(drive, kTestUnitReady).sense), "02/3A/02");
  // A start without the tray bit does not close the tray, so the answer is still that it is open.
  EXPECT_EQ(FormatSense(Send(drive, {0x1B, 0, 0, 0, 0x01, 0}).sense), "02/3A/02");  // cannot spin up
  ASSERT_TRUE(Send(drive, kLoad).Good());
  EXPECT_TRUE(Send(drive, kTestUnitReady).Good());
}

TEST(EmulatorTray, EmptyDriveStaysEmptyUntilADiscGoesIn) {
  FaultPlan faults;
  faults.tray = TrayState::Empty;
  VirtualDrive drive(MixedDisc(), {}, faults);
  // Loading succeeds even with nothing to load; the lack of a disc shows only in the next command,
  // as 3A/01 for a closed tray instead of 3A/02.
  ASSERT_TRUE(Send(drive, kLoad).Good());
  EXPECT_EQ(FormatSense(Send(drive, kTestUnitReady).sense), "02/3A/01");
  drive.ChangeDisc(MixedDisc());
  // The first command after the change must be GOOD: no load is needed, and the new disc is not
  // announced with a sense of its own.
  EXPECT_TRUE(Send(drive, kTestUnitReady).Good());
  drive.SetTrayOpen(true);
  EXPECT_EQ(FormatSense(Send(drive, kTestUnitReady).sense), "02/3A/02");
}

TEST(EmulatorReadiness, BecomesReadyAfterTheGivenNumberOfCommands) {
  FaultPlan faults;
  // Each refused command uses up one of the count, so exactly two fail and the third succeeds.
  faults.notReadyCommands = 2;
  VirtualDrive drive(MixedDisc(), {}, faults);
  EXPECT_TRUE(Send(drive, {0x12, 0, 0, 0, 36, 0}, 36).Good());  // needs no medium, so does not count
  EXPECT_EQ(FormatSense(Send(drive, kTestUnitReady).sense), "02/04/01");
  EXPECT_EQ(FormatSense(Send(drive, kTestUnitReady).sense), "02/04/01");
  EXPECT_TRUE(Send(drive, kTestUnitReady).Good());
}

}  // namespace
}  // namespace pelorin::emulator::testing
