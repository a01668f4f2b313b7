// Hostile arguments to the drive list and the drive-facing methods, called directly and late
// bound: each gets its no-drive answer, the drive's refusal, or a dispatch error, and never
// reaches past the table of contents or the drive list.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "automation/automation_printers.h"
#include "control_rig.h"
#include "drive/cd_types.h"
#include "late_bound.h"

namespace pelorin {
namespace {

using automation::Variant;
using testing::AudioDrive;
using testing::ControlRig;
using testing::InvokeById;
using testing::InvokeByName;

constexpr std::int16_t kI2Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kI2Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kI4Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kI4Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint8_t kPlayAudio12 = 0xA5;
constexpr std::uint8_t kSetCdSpeed = 0xBB;

// The answer by name must be the answer by identifier.
Variant LateBound(automation::Dispatchable& object, const char* name, std::vector<Variant> args) {
  const auto byName = InvokeByName(object, name, args);
  automation::DispId id = 0;
  EXPECT_EQ(object.GetIDsOfNames(name, id), automation::kOk);
  const auto byId = InvokeById(object, id, args);
  EXPECT_EQ(byName.status, automation::kOk) << name;
  EXPECT_EQ(byId.status, automation::kOk) << name;
  EXPECT_EQ(byName.result, byId.result) << name;
  return byName.result;
}

TEST(BadArguments, DriveIndexesThatNameNoDriveGiveEmptyAnswersAndLeaveNoDriveOpen) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}, {'F', AudioDrive()}});
  auto& control = rig.Control();
  const std::int16_t indexes[] = {kI2Min, -1, 2, 25, 26, kI2Max};
  for (const std::int16_t index : indexes) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(control.OpenDrive(0));
    EXPECT_EQ(control.GetDriveLetter(index), "");
    EXPECT_EQ(control.GetDriveVendor(index), "");
    EXPECT_EQ(control.GetDriveName(index), "");
    EXPECT_EQ(LateBound(DispatchOf(rig.Host()), "GetDriveName", {Variant(index)}), Variant(""));
    EXPECT_EQ(LateBound(DispatchOf(rig.Host()), "OpenDrive", {Variant(index)}), Variant(false));
    drive->Log().Clear();
    EXPECT_FALSE(control.Eject()) << "the drive open before is open no more";
    EXPECT_EQ(control.GetLastError(), cdNoError);
    EXPECT_EQ(drive->Log().Size(), 0u);
  }
}

struct TrackCase {
  std::int16_t track;
  std::int32_t start;
  std::int32_t length;
  bool audio;
  bool copyProhibited;
};

// Tracks 1 to 3 at 0, 2250 and 3750, the lead-out at 4500.
TEST(BadArguments, TrackNumbersOutsideTheTableReadNothingBeyondIt) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  ASSERT_TRUE(control.ReadTOC());
  const TrackCase cases[] = {
      {kI2Min, 0, 0, false, false},
      {-1, 0, 0, false, false},
      {0, 0, 0, false, false},
      {1, 0, 2250, true, true},  // for comparison
      {4, 4500, 0, false, false},  // the lead-out: a start, but no track to have a length
      {5, 0, 0, false, false},
      {99, 0, 0, false, false},
      {100, 0, 0, false, false},
      {101, 0, 0, false, false},
      {kI2Max, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.track);
    EXPECT_EQ(control.GetTrackStartFrame(c.track), c.start);
    EXPECT_EQ(control.GetTrackLengthFrames(c.track), c.length);
    EXPECT_EQ(control.IsTrackAudio(c.track), c.audio);
    EXPECT_EQ(control.IsTrackCopyProhibited(c.track), c.copyProhibited);
    auto& dispatch = DispatchOf(rig.Host());
    EXPECT_EQ(LateBound(dispatch, "GetTrackStartFrame", {Variant(c.track)}), Variant(c.start));
    EXPECT_EQ(LateBound(dispatch, "GetTrackLengthFrames", {Variant(c.track)}), Variant(c.length));
    EXPECT_EQ(LateBound(dispatch, "IsTrackAudio", {Variant(c.track)}), Variant(c.audio));
    if (c.audio) continue;
    // Playing checks the table as last read and sends nothing for what is no audio track.
    drive->Log().Clear();
    EXPECT_FALSE(control.PlayTrack(c.track));
    EXPECT_EQ(LateBound(dispatch, "PlayTrack", {Variant(c.track)}), Variant(false));
    EXPECT_EQ(drive->Log().Size(), 0u);
  }
  EXPECT_EQ(control.GetLastError(), cdNoAdditionalErrorData) << "no refusal here was a drive failure";
}

TEST(BadArguments, RangesThePlayerCannotReachAreRefusedByTheDrive) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  const std::pair<std::int32_t, std::int32_t> ranges[] = {
      {0, kI4Max}, {kI4Min, 0}, {kI4Min, kI4Max}, {kI4Max, kI4Min}, {-1, 10}, {4500, 0}, {4400, 4600}, {4500, 4501},
  };
  for (const auto& [start, end] : ranges) {
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
    drive->Log().Clear();
    EXPECT_EQ(LateBound(DispatchOf(rig.Host()), "PlayRange", {Variant(start), Variant(end)}), Variant(false));
    EXPECT_FALSE(control.PlayRange(start, end));
    EXPECT_EQ(control.GetLastError(), cdLBAOutOfRange);
    EXPECT_EQ(control.GetErrorData(), "KEY: 5 ASC: 21 ASCQ: 0");
    // Both frames travel unchanged: the start, and the end less the start as the count.
    const auto sent = drive->Log().Entries();
    ASSERT_EQ(sent.size(), 3u);
    const auto& cdb = sent.back().cdb;
    EXPECT_EQ(cdb[0], kPlayAudio12);
    const auto field = [&cdb](int at) {
      return static_cast<std::uint32_t>(cdb[at] << 24 | cdb[at + 1] << 16 | cdb[at + 2] << 8 | cdb[at + 3]);
    };
    EXPECT_EQ(field(2), static_cast<std::uint32_t>(start));
    EXPECT_EQ(field(6), static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
  }
}

TEST(BadArguments, SpeedsASpeedFieldCannotHoldAskForTheFastest) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  for (const std::int16_t multiplier : {kI2Min, std::int16_t{-1}, std::int16_t{0}, std::int16_t{372}, kI2Max}) {
    SCOPED_TRACE(multiplier);
    drive->Log().Clear();
    EXPECT_TRUE(control.SetReadSpeed(multiplier));
    const auto sent = drive->Log().Entries();
    ASSERT_FALSE(sent.empty());
    ASSERT_EQ(sent.front().cdb[0], kSetCdSpeed);
    for (int at = 2; at <= 5; ++at) EXPECT_EQ(sent.front().cdb[at], 0xFF) << "byte " << at;
    EXPECT_EQ(LateBound(DispatchOf(rig.Host()), "SetReadSpeed", {Variant(multiplier)}), Variant(true));
  }
}

TEST(BadArguments, CapabilitiesOutsideTheEnumerationAreNotClaimed) {
  ControlRig rig({{'D', AudioDrive()}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  for (const std::int32_t capability : {kI4Min, -1, 36, 1000, kI4Max}) {
    SCOPED_TRACE(capability);
    EXPECT_FALSE(control.GetDriveCapability(static_cast<eDriveCapabilities>(capability)));
    EXPECT_EQ(LateBound(DispatchOf(rig.Host()), "GetDriveCapability", {Variant(capability)}), Variant(false));
  }
}

TEST(BadArguments, FrameValuesAtTheEndsOfTheRangeFormatWithoutOverrun) {
  ControlRig rig({});
  const std::pair<std::int32_t, const char*> cases[] = {{kI4Max, "18466:35:22"}, {kI4Min, "18466:35:23"}};
  for (const auto& [frames, text] : cases) {
    EXPECT_EQ(rig.Control().GetMSFString(frames), text);
    EXPECT_EQ(LateBound(DispatchOf(rig.Host()), "GetMSFString", {Variant(frames)}), Variant(text));
  }
}

TEST(BadArguments, ATakenOutDiscAnswersAsAnEmptyTable) {
  // The qualifier tells an open tray (2) from a closed empty one (1).
  for (const auto& [trayOpen, errorData] : {std::pair{true, "KEY: 2 ASC: 3A ASCQ: 2"},
                                            std::pair{false, "KEY: 2 ASC: 3A ASCQ: 1"}}) {
    SCOPED_TRACE(trayOpen ? "tray open" : "disc removed");
    auto drive = AudioDrive();
    ControlRig rig({{'D', drive}});
    auto& control = rig.Control();
    ASSERT_TRUE(control.OpenDrive(0));
    ASSERT_TRUE(control.ReadTOC());
    if (trayOpen) {
      drive->SetTrayOpen(true);
    } else {
      drive->ChangeDisc(nullptr);
    }
    EXPECT_FALSE(control.IsMediaLoaded());
    EXPECT_EQ(control.GetLastError(), cdMediaNotPresent);
    EXPECT_EQ(control.GetNumberOfTracks(), 0);
    EXPECT_EQ(control.GetTrackStartFrame(2), 0);
    EXPECT_EQ(control.GetTrackLengthFrames(2), 0);
    EXPECT_FALSE(control.IsTrackAudio(1));
    EXPECT_EQ(control.GetMediaCDDBID(), "2000001");
    drive->Log().Clear();
    EXPECT_FALSE(control.PlayTrack(1)) << "the table as last read is the empty one";
    EXPECT_EQ(drive->Log().Size(), 0u);
    EXPECT_FALSE(control.PlayRange(0, 100));
    EXPECT_EQ(control.GetErrorData(), errorData);
  }
}

struct RefusedCall {
  const char* name;
  std::uint16_t kind;
  std::vector<Variant> args;
  automation::HResult status;
  std::uint32_t argError;  // kNoArg when Invoke names no argument
};

constexpr std::uint32_t kNoArg = 0xFFFFFFFFu;

// What the dispatch layer refuses never reaches the control: nothing is sent, nothing queued.
TEST(BadArguments, ArgumentsThatDoNotFitTheDeclaredTypesAreRefusedWithTheirIndex) {
  auto drive = AudioDrive();
  ControlRig rig({{'D', drive}});
  auto& dispatch = DispatchOf(rig.Host());
  ASSERT_TRUE(rig.Control().OpenDrive(0));
  Variant object(automation::DispatchPtr{});
  const auto put = automation::kInvokePropertyPut;
  const auto call = testing::kReadOrCall;
  const RefusedCall cases[] = {
      {"GetTrackStartFrame", call, {Variant(40000)}, automation::kDispOverflow, 0},
      {"GetTrackStartFrame", call, {Variant("-32769")}, automation::kDispOverflow, 0},
      {"GetTrackStartFrame", call, {Variant("one")}, automation::kDispTypeMismatch, 0},
      {"GetTrackStartFrame", call, {Variant::Null()}, automation::kDispTypeMismatch, 0},
      {"GetTrackStartFrame", call, {Variant::Missing()}, automation::kDispParamNotOptional, 0},
      {"GetTrackStartFrame", call, {}, automation::kDispBadParamCount, kNoArg},
      {"GetTrackStartFrame", call, {Variant(1), Variant(2)}, automation::kDispBadParamCount, kNoArg},
      {"PlayRange", call, {Variant(0), Variant("99999999999")}, automation::kDispOverflow, 1},
      {"PlayRange", call, {Variant(0)}, automation::kDispBadParamCount, kNoArg},
      {"OpenDrive", call, {Variant(70000)}, automation::kDispOverflow, 0},
      {"SetReadSpeed", call, {Variant("fast")}, automation::kDispTypeMismatch, 0},
      {"GetDriveCapability", call, {Variant("2147483648")}, automation::kDispOverflow, 0},
      {"AddRangeToExtractionQueue", call, {Variant(0), Variant(10), Variant::Null(), Variant(1)},
       automation::kDispTypeMismatch, 2},
      {"AddRangeToExtractionQueue", call, {Variant(0), Variant(10), object, Variant(1)},
       automation::kDispTypeMismatch, 2},
      {"AddRangeToExtractionQueue", call, {Variant("1.5e3"), Variant(10), Variant("x.wav"), Variant(1)},
       automation::kDispTypeMismatch, 0},
      {"AddTrackToExtractionQueue", call, {Variant(100000), Variant("x.wav"), Variant(1)},
       automation::kDispOverflow, 0},
      {"SetLogging", call, {Variant("log.txt"), Variant("maybe")}, automation::kDispTypeMismatch, 1},
      {"SetLogging", call, {Variant("log.txt")}, automation::kDispBadParamCount, kNoArg},
      {"Eject", put, {Variant(true)}, automation::kDispMemberNotFound, kNoArg},
      {"GetVersion", call, {Variant(1)}, automation::kDispBadParamCount, kNoArg},
      {"Blocks", put, {}, automation::kDispBadParamCount, kNoArg},
      {"Blocks", put, {Variant(1), Variant(2)}, automation::kDispBadParamCount, kNoArg},
      {"Blocks", call, {Variant(1)}, automation::kDispBadParamCount, kNoArg},
  };
  drive->Log().Clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" #") + std::to_string(&c - cases));
    const auto result = InvokeByName(dispatch, c.name, c.args, c.kind);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.argError, c.argError);
  }
  EXPECT_EQ(drive->Log().Size(), 0u);
  EXPECT_FALSE(rig.Control().ExtractAudio()) << "nothing was queued";
  EXPECT_EQ(rig.Control().GetBlocks(), 27);
  EXPECT_FALSE(rig.Control().IsModified());
}

TEST(BadArguments, UnknownNamesAndIdentifiersReachNothing) {
  ControlRig rig({{'D', AudioDrive()}});
  auto& dispatch = DispatchOf(rig.Host());
  for (const char* name : {"", "NoSuchMethod", "Eject ", "GetVersion()", "Blocks=5"}) {
    automation::DispId id = 7;
    EXPECT_EQ(dispatch.GetIDsOfNames(name, id), automation::kDispUnknownName) << name;
    EXPECT_EQ(id, automation::kDispIdUnknown) << name;
  }
  for (const automation::DispId id : {0, 1, 49, -1, -4, kI4Min, kI4Max}) {
    EXPECT_EQ(InvokeById(dispatch, id, {}).status, automation::kDispMemberNotFound) << id;
  }
}

}  // namespace
}  // namespace pelorin
