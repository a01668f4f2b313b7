// Hostile settings: the five properties written at and beyond their limits, directly and late
// bound, the same values loaded from a stored property bag (wrong types and garbage text
// included), and SetLogging with paths that cannot be opened. Values a run cannot work with are
// kept as written but never reach its arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "automation/automation_printers.h"
#include "automation/property_bag_text.h"
#include "control_rig.h"
#include "late_bound.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using automation::PropertyBag;
using automation::Variant;
using testing::AudioDrive;
using testing::ControlRig;
using testing::TempDir;

constexpr std::int16_t kI2Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kI2Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int32_t kI4Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kI4Max = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kInvalidPropertyValue = 0x800A017Cu;

struct PutCase {
  const char* property;
  Variant value;
  automation::HResult status;
  Variant readBack;  // what the property reads afterwards
};

TEST(BadSettings, PropertyWritesAtAndBeyondTheirLimits) {
  const Variant defaultBlocks(std::int16_t{27});
  const Variant zero16(std::int16_t{0});
  const PutCase cases[] = {
      {"JitterOverLap", Variant(kI2Min), automation::kOk, Variant(kI2Min)},
      {"JitterOverLap", Variant(kI2Max), automation::kOk, Variant(kI2Max)},
      {"JitterOverLap", Variant("26"), automation::kOk, Variant(std::int16_t{26})},
      {"JitterOverLap", Variant(40000), automation::kDispOverflow, zero16},
      {"JitterOverLap", Variant("lots"), automation::kDispTypeMismatch, zero16},
      {"JitterOverLap", Variant::Null(), automation::kDispTypeMismatch, zero16},
      {"ReadRetries", Variant(kI2Min), automation::kOk, Variant(kI2Min)},
      {"ReadRetries", Variant(std::int16_t{0}), automation::kOk, zero16},
      {"ReadRetries", Variant(-40000), automation::kDispOverflow, Variant(std::int16_t{3})},
      {"JitterMode", Variant(kI4Min), automation::kOk, Variant(kI4Min)},
      {"JitterMode", Variant(kI4Max), automation::kOk, Variant(kI4Max)},
      {"JitterMode", Variant("2147483648"), automation::kDispOverflow, Variant(0)},
      {"JitterMode", Variant("Always"), automation::kDispTypeMismatch, Variant(0)},
      {"Blocks", Variant(kI2Min), automation::kDispException, defaultBlocks},
      {"Blocks", Variant(kI2Max), automation::kDispException, defaultBlocks},
      {"Blocks", Variant("28"), automation::kDispException, defaultBlocks},
      {"Blocks", Variant("27.5"), automation::kDispException, defaultBlocks},  // rounds to 28
      {"Blocks", Variant("26.5"), automation::kOk, Variant(std::int16_t{26})},  // rounds to even
      {"Blocks", Variant(true), automation::kDispException, defaultBlocks},     // TRUE is -1
      {"Blocks", Variant(70000), automation::kDispOverflow, defaultBlocks},
      {"Blocks", Variant("many"), automation::kDispTypeMismatch, defaultBlocks},
      {"UseExternalEncoder", Variant(std::int16_t{2}), automation::kOk, Variant(true)},
      {"UseExternalEncoder", Variant("true"), automation::kOk, Variant(true)},
      {"UseExternalEncoder", Variant("maybe"), automation::kDispTypeMismatch, Variant(false)},
  };
  ControlRig rig({});
  auto& dispatch = DispatchOf(rig.Host());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " = " + ::testing::PrintToString(c.value));
    rig.Control().InitNew();
    const auto put = testing::InvokeByName(dispatch, c.property, {c.value}, automation::kInvokePropertyPut);
    EXPECT_EQ(put.status, c.status);
    if (c.status == automation::kDispException) {
      EXPECT_EQ(static_cast<std::uint32_t>(put.excep.code), kInvalidPropertyValue);
      EXPECT_EQ(put.excep.description, "Blocks property must be 0 - 27.");
    }
    EXPECT_EQ(put.argError, c.status == automation::kDispOverflow || c.status == automation::kDispTypeMismatch
                                ? 0u
                                : 0xFFFFFFFFu);
    EXPECT_EQ(testing::InvokeByName(dispatch, c.property, {}).result, c.readBack);
    EXPECT_EQ(rig.Control().IsModified(), c.status == automation::kOk) << "only an accepted write modifies";
  }
}

struct Settings {
  std::int16_t overlap;
  std::int16_t retries;
  std::int32_t mode;
  std::int16_t blocks;
};

// A run with settings it cannot use as they are still writes every frame once, in order.
void ExpectARipOfEveryFrame(CPelorinCtrl& control, PelorinHost& host) {
  TempDir dir;
  const std::string file = dir.File("rip.wav");
  control.ClearExtractionQueue();
  ASSERT_TRUE(control.AddRangeToExtractionQueue(1000, 1100, file, 1));
  ASSERT_TRUE(control.ExtractAudio());
  ASSERT_TRUE(host.PumpUntilExtractionEnds(60000));
  const auto wav = testing::ParseWav(file);
  ASSERT_TRUE(wav.has_value());
  std::vector<std::uint8_t> expected(100 * 2352);
  ASSERT_TRUE(testing::ThreeTrackDisc()->ReadStream(1000 * 2352, expected.data(), expected.size()));
  EXPECT_TRUE(wav->data == expected);
}

TEST(BadSettings, ExtremeSettingsStillRipEveryFrameOnce) {
  const Settings cases[] = {
      {kI2Max, 3, Always, 27},  // overlap kept below the frames per read
      {kI2Min, 3, Always, 27},  // a negative overlap reads without one
      {26, 3, Always, 27},      // one new frame per read
      {0, kI2Min, None, 27},    // fewer than one attempt reads once
      {4, 0, kI4Min, 1},        // an unknown mode compares as Always
      {kI2Max, kI2Max, kI4Max, 1},
  };
  ControlRig rig({{'D', AudioDrive()}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.overlap) + " " + std::to_string(c.retries) + " " + std::to_string(c.mode) + " " +
                 std::to_string(c.blocks));
    control.SetJitterOverLap(c.overlap);
    control.SetReadRetries(c.retries);
    control.SetJitterMode(static_cast<eJitterMode>(c.mode));
    ASSERT_TRUE(control.SetBlocks(c.blocks));
    ExpectARipOfEveryFrame(control, rig.Host());
  }
}

struct StoredCase {
  const char* entry;
  Variant stored;
  const char* property;  // read back through the dispatch interface
  Variant loaded;
};

TEST(BadSettings, StoredValuesOfWrongTypesOrRangesLoadAsTheirDefaultsOrUnchanged) {
  const Variant blocks27(std::int16_t{27});
  const StoredCase cases[] = {
      // Blocks the writer would refuse become the default; a value that does not convert too.
      {"Blocks", Variant(kI2Min), "Blocks", blocks27},
      {"Blocks", Variant(kI2Max), "Blocks", blocks27},
      {"Blocks", Variant(70000), "Blocks", blocks27},
      {"Blocks", Variant(true), "Blocks", blocks27},
      {"Blocks", Variant("garbage"), "Blocks", blocks27},
      {"Blocks", Variant(" 12 "), "Blocks", Variant(std::int16_t{12})},
      {"Blocks", Variant(12), "Blocks", Variant(std::int16_t{12})},
      // The others are kept as stored when they convert; a run keeps them within its limits.
      {"JitterOverLap", Variant(kI2Min), "JitterOverLap", Variant(kI2Min)},
      {"JitterOverLap", Variant(40000), "JitterOverLap", Variant(std::int16_t{0})},
      {"JitterOverLap", Variant("x"), "JitterOverLap", Variant(std::int16_t{0})},
      {"ReadRetries", Variant(kI2Min), "ReadRetries", Variant(kI2Min)},
      {"ReadRetries", Variant(""), "ReadRetries", Variant(std::int16_t{3})},
      {"JitterMode", Variant(kI2Min), "JitterMode", Variant(std::int32_t{kI2Min})},  // widened with its sign
      {"JitterMode", Variant(70000), "JitterMode", Variant(0)},
      {"JitterMode", Variant("Always"), "JitterMode", Variant(0)},
      {"UseExternalEncoder", Variant("yes"), "UseExternalEncoder", Variant(false)},
      {"UseExternalEncoder", Variant(std::int16_t{5}), "UseExternalEncoder", Variant(true)},
      // The framework's own entries in a wrong form disturb nothing.
      {"_Version", Variant("garbage"), "Blocks", blocks27},
      {"_ExtentX", Variant(kI4Min), "Blocks", blocks27},
  };
  ControlRig rig({});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " = " + ::testing::PrintToString(c.stored));
    PropertyBag bag;
    ASSERT_TRUE(bag.Write(c.entry, c.stored));
    rig.Control().Load(bag);
    EXPECT_EQ(testing::InvokeByName(DispatchOf(rig.Host()), c.property, {}).result, c.loaded);
    EXPECT_FALSE(rig.Control().IsModified());
  }
}

TEST(BadSettings, AStoreOfHostileValuesLoadsIntoAControlThatStillRips) {
  const auto text = automation::LoadPropertyBagText(
      "_Version=I4:-1\n"
      "UseExternalEncoder=BSTR:perhaps\n"
      "JitterMode=I4:-2147483648\n"
      "JitterOverLap=I2:-32768\n"
      "Blocks=I2:0\n"
      "ReadRetries=I2:-32768\n");
  ASSERT_TRUE(text.bag.has_value()) << "bad line " << text.badLine;
  ControlRig rig({{'D', AudioDrive()}});
  auto& control = rig.Control();
  control.Load(*text.bag);
  EXPECT_FALSE(control.GetUseExternalEncoder());
  EXPECT_EQ(control.GetJitterMode(), None) << "a 32-bit value does not fit the stored 16 bits";
  EXPECT_EQ(control.GetJitterOverLap(), kI2Min);
  EXPECT_EQ(control.GetBlocks(), 27);
  EXPECT_EQ(control.GetReadRetries(), kI2Min);
  ASSERT_TRUE(control.OpenDrive(0));
  ExpectARipOfEveryFrame(control, rig.Host());
}

// The log is a text file: its lines end as the system's do.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(BadSettings, LogPathsThatCannotBeOpenedAreRefusedAndTheLogBeforeIsComplete) {
  emulator::FaultPlan faults;
  faults.failingCommands.push_back({0x43, emulator::SenseTriple{0x02, 0x3A, 0x00}});
  ControlRig rig({{'D', AudioDrive(faults)}});
  auto& control = rig.Control();
  ASSERT_TRUE(control.OpenDrive(0));
  TempDir dir;
  const std::string good = dir.File("good.log");
  std::string deep = dir.Path().string();
  while (deep.size() <= 5000) deep += "/" + std::string(200, 'd');
  const std::string refused[] = {
      "",
      dir.Path().string(),
      dir.File("no/such/folder/log.txt"),
      dir.File(std::string(300, 'n') + ".log"),
      deep + "/log.txt",
      good + "/",
      good + std::string(1, '\0') + ".txt",  // would reach the system as good.log
  };
  for (const auto& path : refused) {
    SCOPED_TRACE(path.size() > 80 ? path.substr(0, 80) + "..." : path);
    std::string name = good;
    ASSERT_TRUE(control.SetLogging(name, true));
    EXPECT_FALSE(control.ReadTOC());  // one block in good.log
    name = path;
    EXPECT_FALSE(control.SetLogging(name, true));
    EXPECT_EQ(name, path) << "the name is only read";
    EXPECT_FALSE(control.ReadTOC());  // no file is open: dropped
    const auto bytes = testing::ReadWholeFile(good);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(Count(text, "ReadTableOfContents Failed.  - D: "), 1u) << text;
    EXPECT_EQ(Count(text, std::string(55, '-') + kLineEnd), 1u) << "the block before is complete";
    // Turning logging off never opens anything, so no path is refused then.
    EXPECT_TRUE(control.SetLogging(name, false));
  }
  // Late bound, the name travels by reference and comes back unchanged.
  Variant variable(refused[2]);
  const auto call = testing::InvokeByName(DispatchOf(rig.Host()), "SetLogging", {Variant::Ref(variable), Variant(true)});
  EXPECT_EQ(call.status, automation::kOk);
  EXPECT_EQ(call.result, Variant(false));
  EXPECT_EQ(variable, Variant(refused[2]));
}

}  // namespace
}  // namespace pelorin
