// The control's dispatch interface, member by member, and what late-bound calls get from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/automation_printers.h"
#include "control/pelorin_ctrl.h"
#include "control/pelorin_events.h"
#include "control_rig.h"
#include "late_bound.h"

namespace pelorin {
namespace {

using automation::MemberKind;
using automation::VarType;
using automation::Variant;
using automation::Visibility;

struct Expected {
  automation::DispId id;
  const char* name;
  MemberKind kind;
  std::vector<VarType> params;
  VarType type;
  const char* help;
  bool hidden = false;
};

const std::vector<Expected>& ControlMembers() {
  const auto M = MemberKind::Method;
  const auto P = MemberKind::Property;
  const auto I2 = VarType::I2, I4 = VarType::I4, B = VarType::Bool, S = VarType::Bstr, E = VarType::Empty;
  static const std::vector<Expected> members = {
      {2, "UseExternalEncoder", P, {}, B, "Returns/Sets the use of an external encoder."},
      {3, "JitterMode", P, {}, I4, "Returns/Sets the jitter mode."},
      {4, "JitterOverLap", P, {}, I2, "Returns/Sets the block overlap for jitter correction."},
      {5, "Blocks", P, {}, I2, "Returns/Sets the number of blocks for the extraction process."},
      {6, "ReadRetries", P, {}, I2, "Returns/Sets the number of read retries during extraction."},
      {7, "CancelExtraction", M, {}, E, "Cancels the extraction process."},
      {8, "Eject", M, {}, B, "Eject the disc."},
      {9, "GetCurrentPositionFrames", M, {}, I4, "Get the current CD position."},
      {10, "GetCurrentTrack", M, {}, I2, "Get the current playback track."},
      {11, "GetDriveLetter", M, {I2}, S, "Get a drive's letter."},
      {12, "GetDriveVendor", M, {I2}, S, "Get a drive's manufacturer."},
      {13, "GetDriveName", M, {I2}, S, "Get a drive's system name."},
      {14, "GetMediaCDDBID", M, {}, S, "Get a disc's ID for a database service."},
      {15, "GetNumberOfCDDrives", M, {}, I2, "Get the number of CD drives."},
      {16, "GetNumberOfTracks", M, {}, I2, "Get the number of tracks on a disc."},
      {17, "GetTrackLengthFrames", M, {I2}, I4, "Get a track's length in frames."},
      {18, "GetTrackStartFrame", M, {I2}, I4, "Get a track's starting frame."},
      {19, "IsDriveReady", M, {}, B, "Indicates if the drive is ready to accept commands."},
      {20, "IsTrackAudio", M, {I2}, B, "Indicates if a track is an audio track."},
      {21, "IsTrackCopyProhibited", M, {I2}, B, "Indicates if a track should be copied."},
      {22, "CloseDriveTray", M, {}, B, "Closes the drive tray."},
      {23, "LockDrive", M, {}, B, "Prevents media removal."},
      {24, "Pause", M, {}, B, "Pauses audio playback."},
      {25, "PlayTrack", M, {I2}, B, "Play a track."},
      {26, "PlayRange", M, {I4, I4}, B, "Play a range of frames."},
      {27, "AddRangeToExtractionQueue", M, {I4, I4, S, I4}, B, "Add a range of frames to the extraction queue."},
      {28, "AddTrackToExtractionQueue", M, {I2, S, I4}, B, "Add a track to the extraction queue."},
      {29, "ReadTOC", M, {}, B, "Read the Table of Contents."},
      {30, "Resume", M, {}, B, "Resume audio playback."},
      {31, "StopPlay", M, {}, B, "Stop audio playback."},
      {32, "GetDriveStatus", M, {}, I4, "Get the current drive status."},
      {33, "GetMSFString", M, {I4}, S, "Convert a frame value to an MM:SS:FF formatted string."},
      {34, "SetReadSpeed", M, {I2}, B, "Set the read speed of the drive."},
      {35, "GetDriveCapability", M, {I4}, B, "Get a drive capability."},
      {36, "GetMaxReadSpeed", M, {}, I2, "Get the maximum read speed for the drive."},
      {37, "GetDriveMechanismType", M, {}, I4, "Get the drive mechanism type."},
      {38, "HasCapabilityInfo", M, {}, B, "Indicates if the drive has capability information."},
      {39, "SetLogging", M, {S, B}, B, "Hidden logging method.", true},
      {40, "GetLastError", M, {}, I4, "Returns the last drive error."},
      {41, "ClearExtractionQueue", M, {}, E, "Clear the extraction queue."},
      {42, "GetErrorData", M, {}, S, "Get raw error data as a string."},
      {43, "OpenDrive", M, {I2}, B, "Open a drive for use."},
      {44, "ExtractAudio", M, {}, B, "Start the extraction process."},
      {45, "SetEncoder", M, {VarType::Dispatch}, B, "Set an external encoder."},
      {46, "IsMediaLoaded", M, {}, B, "Indicates if media is loaded."},
      {47, "GetVersion", M, {}, S, "Version of Pelorin."},
      {48, "UnlockDrive", M, {}, B, "Allows media removal."},
      {automation::kDispIdAboutBox, "AboutBox", M, {}, E, ""},
  };
  return members;
}

template <class T>
void ExpectMembers(const automation::DispatchTable<T>& table, const std::vector<Expected>& expected) {
  const auto& members = table.Members();
  ASSERT_EQ(members.size(), expected.size());
  for (const auto& want : expected) {
    SCOPED_TRACE(want.name);
    automation::DispId id = 0;
    ASSERT_EQ(table.GetIDsOfNames(want.name, id), automation::kOk);
    EXPECT_EQ(id, want.id);
    const automation::MemberInfo* found = nullptr;
    for (const auto& m : members) {
      if (m.id == want.id) found = &m;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, want.name);
    EXPECT_EQ(found->kind, want.kind);
    std::vector<VarType> params;
    for (const auto& p : found->params) params.push_back(p.type);
    EXPECT_EQ(params, want.params);
    EXPECT_EQ(found->type, want.type);
    EXPECT_EQ(found->help, want.help);
    EXPECT_EQ(found->visibility == Visibility::Hidden, want.hidden);
    if (found->kind == MemberKind::Property) {
      EXPECT_TRUE(found->writable);
    }
  }
}

TEST(DispatchInterface, EveryMemberHasItsIdentifierNameTypesAndHelp) {
  ExpectMembers(CPelorinCtrl::DispatchMap(), ControlMembers());
  // SetLogging takes its file name by reference.
  for (const auto& m : CPelorinCtrl::DispatchMap().Members()) {
    if (m.name == "SetLogging") {
      EXPECT_TRUE(m.params[0].byRef);
    }
  }
}

TEST(DispatchInterface, EventInterfaceHasTheFiveEvents) {
  const auto I4 = VarType::I4, E = VarType::Empty;
  const auto M = MemberKind::Method;
  ExpectMembers(PelorinEventsDispatch::DispatchMap(),
                {{1, "ExtractionStart", M, {}, E, ""},
                 {2, "ExtractionEnd", M, {}, E, ""},
                 {3, "ExtractionStatus", M, {I4, I4}, E, ""},
                 {4, "ExtractingFileStart", M, {VarType::Bstr, I4, I4, I4}, E, ""},
                 {5, "ExtractingFileEnd", M, {}, E, ""}});
}

Variant Call(automation::Dispatchable& object, automation::DispId id, std::vector<Variant> args = {},
             std::uint16_t kind = testing::kReadOrCall) {
  const auto call = testing::InvokeById(object, id, std::move(args), kind);
  EXPECT_EQ(call.status, automation::kOk) << "dispid " << id;
  return call.result;
}

Variant CallByName(automation::Dispatchable& object, const char* name, std::vector<Variant> args = {}) {
  automation::DispId id = 0;
  EXPECT_EQ(object.GetIDsOfNames(name, id), automation::kOk) << name;
  return Call(object, id, std::move(args));
}

// With no drive open every drive-facing method answers at once and sends nothing.
TEST(DispatchInterface, NoDriveAnswersByNameAndByIdentifier) {
  auto drive = testing::AudioDrive();
  testing::ControlRig rig({{'D', drive}});
  auto& control = DispatchOf(rig.Host());
  drive->Log().Clear();
  struct Case {
    const char* name;
    std::vector<Variant> args;
    Variant expected;
  } cases[] = {
      {"Eject", {}, Variant(false)},
      {"ReadTOC", {}, Variant(false)},
      {"IsMediaLoaded", {}, Variant(false)},
      {"GetNumberOfTracks", {}, Variant(std::int16_t{0})},
      {"GetTrackStartFrame", {Variant(std::int16_t{1})}, Variant(0)},
      {"GetTrackLengthFrames", {Variant(std::int16_t{1})}, Variant(0)},
      {"IsTrackAudio", {Variant(std::int16_t{1})}, Variant(false)},
      {"IsTrackCopyProhibited", {Variant(std::int16_t{1})}, Variant(false)},
      {"GetCurrentPositionFrames", {}, Variant(0)},
      {"GetCurrentTrack", {}, Variant(std::int16_t{0})},
      {"GetDriveStatus", {}, Variant(0)},
      {"GetDriveMechanismType", {}, Variant(0)},
      {"GetLastError", {}, Variant(1052)},
      {"GetErrorData", {}, Variant("")},
      {"GetMediaCDDBID", {}, Variant("")},
      {"CloseDriveTray", {}, Variant(false)},
      {"LockDrive", {}, Variant(false)},
      {"UnlockDrive", {}, Variant(false)},
      {"IsDriveReady", {}, Variant(false)},
      {"PlayTrack", {Variant(std::int16_t{1})}, Variant(false)},
      {"PlayRange", {Variant(0), Variant(100)}, Variant(false)},
      {"Pause", {}, Variant(false)},
      {"Resume", {}, Variant(false)},
      {"StopPlay", {}, Variant(false)},
      {"SetReadSpeed", {Variant(std::int16_t{4})}, Variant(false)},
      {"GetMaxReadSpeed", {}, Variant(std::int16_t{0})},
      {"GetDriveCapability", {Variant(0)}, Variant(false)},
      {"HasCapabilityInfo", {}, Variant(false)},
      {"AddTrackToExtractionQueue", {Variant(std::int16_t{1}), Variant("x.wav"), Variant(1)}, Variant(false)},
      {"ExtractAudio", {}, Variant(false)},
      // These need no drive.
      {"GetNumberOfCDDrives", {}, Variant(std::int16_t{1})},
      {"GetDriveLetter", {Variant(std::int16_t{0})}, Variant("D")},
      {"GetDriveLetter", {Variant(std::int16_t{1})}, Variant("")},
      {"GetDriveLetter", {Variant(std::int16_t{-1})}, Variant("")},
      {"GetMSFString", {Variant(450000)}, Variant("100:00:00")},
      {"GetVersion", {}, Variant("1.4")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CallByName(control, c.name, c.args), c.expected);
    automation::DispId id = 0;
    ASSERT_EQ(control.GetIDsOfNames(c.name, id), automation::kOk);
    EXPECT_EQ(Call(control, id, c.args), c.expected);
  }
  EXPECT_EQ(drive->Log().Size(), 0u) << "no command reached the drive";
  // Names are matched as automation matches them, without regard to case.
  EXPECT_EQ(CallByName(control, "getversion"), Variant("1.4"));
  EXPECT_EQ(rig.Control().GetVersion(), "1.4");
}

TEST(DispatchInterface, MsfTextsOfTheFormatter) {
  testing::ControlRig rig({});
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "00:00:00"}, {74, "00:00:74"}, {75, "00:01:00"}, {4500, "01:00:00"},
      {449999, "99:59:74"}, {450000, "100:00:00"}, {-1, "-28603:10:45"}};
  for (const auto& [frames, text] : cases) EXPECT_EQ(rig.Control().GetMSFString(frames), text) << frames;
}

TEST(DispatchInterface, BlocksWriterAcceptsOneToTwentySevenAndRaisesOtherwise) {
  testing::ControlRig rig({});
  auto& control = DispatchOf(rig.Host());
  automation::DispId blocks = 0;
  ASSERT_EQ(control.GetIDsOfNames("Blocks", blocks), automation::kOk);
  const std::pair<std::int16_t, bool> cases[] = {{27, true}, {1, true}, {12, true}, {28, false},
                                                 {0, false}, {-1, false}, {32767, false}};
  for (const auto& [value, accepted] : cases) {
    SCOPED_TRACE(value);
    rig.Control().Load(automation::PropertyBag());  // back to 27, not modified
    const std::vector<Variant> args = {Variant(value)};
    automation::ExcepInfo excep;
    std::uint32_t argError = 0;
    const auto result = control.Invoke(blocks, automation::kInvokePropertyPut, args, nullptr, &excep, &argError);
    if (accepted) {
      EXPECT_EQ(result, automation::kOk);
      EXPECT_EQ(rig.Control().GetBlocks(), value);
      EXPECT_TRUE(rig.Control().IsModified());
    } else {
      EXPECT_EQ(result, automation::kDispException);
      EXPECT_EQ(static_cast<std::uint32_t>(excep.code), 0x800A017Cu);
      EXPECT_EQ(excep.description, "Blocks property must be 0 - 27.");
      EXPECT_EQ(excep.helpContext, 0u);
      EXPECT_EQ(rig.Control().GetBlocks(), 27);
      EXPECT_FALSE(rig.Control().IsModified());
    }
  }
}

TEST(DispatchInterface, OtherPropertiesKeepWhatIsWrittenAndStartAtTheirDefaults) {
  testing::ControlRig rig({});
  auto& control = rig.Control();
  EXPECT_FALSE(control.GetUseExternalEncoder());
  EXPECT_EQ(control.GetJitterMode(), None);
  EXPECT_EQ(control.GetJitterOverLap(), 0);
  EXPECT_EQ(control.GetBlocks(), 27);
  EXPECT_EQ(control.GetReadRetries(), 3);
  EXPECT_FALSE(control.IsModified());
  control.SetJitterOverLap(30);
  control.SetReadRetries(0);
  control.SetJitterMode(static_cast<eJitterMode>(77));
  EXPECT_EQ(control.GetJitterOverLap(), 30);
  EXPECT_EQ(control.GetReadRetries(), 0);
  EXPECT_EQ(control.GetJitterMode(), 77);
  EXPECT_TRUE(control.IsModified());
}

}  // namespace
}  // namespace pelorin
