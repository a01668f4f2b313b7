// Files ripped from a drive that slips are the disc's bytes, exactly, for every slip the
// overlap can see: once, twice or for a stretch of blocks, early or late, anywhere in a file.
// And where silence hides a slip, the file is exact or marked, never wrongly "corrected".
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/extraction_types.h"
#include "engine/wav_file_sink.h"
#include "engine_rig.h"
#include "support/temp_dir.h"
#include "wav_oracle.h"

namespace pelorin {
namespace {

using testing::EngineRig;
using testing::TempDir;

constexpr std::int32_t kStart = 2000;  // clear of the read-method test's frames
constexpr std::int32_t kFrames = 120;

enum class Slip { Once, Twice, Stretch };
enum class Where { Start, Middle, End };

struct SlipCase {
  std::int32_t shiftBytes;
  std::int32_t overlap;
  Slip slip;
  Where where;
};

void PrintTo(const SlipCase& c, std::ostream* os) {
  static const char* const kSlips[] = {"once", "twice", "stretch"};
  static const char* const kWheres[] = {"start", "middle", "end"};
  *os << c.shiftBytes << " bytes " << kSlips[static_cast<int>(c.slip)] << " at the "
      << kWheres[static_cast<int>(c.where)] << ", overlap " << c.overlap;
}

// Reads that start in the window are shifted. The window begins after the file's first
// block, which has nothing to be measured against.
emulator::JitterFault FaultFor(const SlipCase& c) {
  emulator::JitterFault fault;
  const std::int32_t length = c.slip == Slip::Stretch ? 60 : 27;
  switch (c.where) {
    case Where::Start: fault.firstFrame = kStart + 1; break;
    case Where::Middle: fault.firstFrame = kStart + kFrames / 2; break;
    case Where::End: fault.firstFrame = kStart + kFrames - 20 - c.overlap; break;
  }
  fault.endFrame = c.where == Where::End ? kStart + kFrames + 30 : fault.firstFrame + length;
  fault.shiftBytes = c.shiftBytes;
  fault.reads = c.slip == Slip::Once ? 1 : c.slip == Slip::Twice ? 2 : emulator::kAlways;
  return fault;
}

struct RipResult {
  std::vector<std::uint8_t> audio;
  std::vector<std::int32_t> codes;
  bool Has(std::int32_t code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};

RipResult Rip(EngineRig& rig, std::int32_t overlap, std::int32_t first, std::int32_t frames) {
  rig.Worker().SetJitterOverLap(static_cast<std::int16_t>(overlap));
  rig.Worker().SetJitterMode(Always);
  TempDir dir;
  rig.Worker().AddEntry(first, first + frames, dir.File("slip.wav"), 0);
  WavFileSink sink;
  RipResult result;
  if (!rig.Extract(sink)) return result;
  if (const auto wav = testing::ParseWav(dir.File("slip.wav"))) result.audio = wav->data;
  for (const auto& status : rig.Recorder().Statuses()) result.codes.push_back(std::stoi(status.substr(0, status.find('@'))));
  return result;
}

// One test per overlap, every slip inside it: each rip is quick, and a test is a process.
class SlippingDrive : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(SlippingDrive, GivesTheDiscsBytes) {
  const std::int32_t overlap = GetParam();
  for (const std::int32_t size : {4, 8, 40, 588, 1176}) {
    for (const std::int32_t shift : {size, -size}) {
      for (const Slip slip : {Slip::Once, Slip::Twice, Slip::Stretch}) {
        for (const Where where : {Where::Start, Where::Middle, Where::End}) {
          const SlipCase c{shift, overlap, slip, where};
          SCOPED_TRACE(::testing::PrintToString(c));
          emulator::FaultPlan faults;
          faults.jitter.push_back(FaultFor(c));
          EngineRig rig(testing::SyntheticDisc({6000}), faults);
          ASSERT_TRUE(rig.Ready());
          const RipResult rip = Rip(rig, overlap, kStart, kFrames);
          EXPECT_EQ(rip.audio.size(), std::size_t{kFrames} * 2352);
          EXPECT_TRUE(rip.audio == rig.Frames(kStart, kFrames));
          EXPECT_TRUE(rip.Has(JitterCorrected));
          EXPECT_FALSE(rip.Has(JitterError));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Overlaps, SlippingDrive, ::testing::Values(1, 2, 4, 10, 26));

// Music in [1700, 1800), 200 frames of digital silence (the pregap of track 2), music from 2000.
std::shared_ptr<const emulator::DiscImage> DiscWithSilence() {
  emulator::SyntheticLayout layout;
  layout.tracks = {{.frames = 1800}, {.frames = 1000, .pregapFrames = 200}};
  return emulator::DiscImage::Synthetic(layout);
}

struct SilenceCase {
  const char* name;
  emulator::JitterFault fault;
  bool mustBeExact;  // otherwise exact or marked with JitterError
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

emulator::JitterFault Window(std::int32_t first, std::int32_t end, std::int32_t shift, std::uint32_t reads) {
  return {first, end, shift, reads};
}

class SilenceAndSlips : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(SilenceAndSlips, AreNeverAWrongSpliceReportedAsCorrected) {
  const SilenceCase& c = GetParam();
  for (const std::int32_t overlap : {1, 4, 10}) {
    emulator::FaultPlan faults;
    faults.jitter.push_back(c.fault);
    EngineRig rig(DiscWithSilence(), faults);
    ASSERT_TRUE(rig.Ready());
    const RipResult rip = Rip(rig, overlap, 1700, 400);
    const bool exact = rip.audio == rig.Frames(1700, 400);
    EXPECT_EQ(rip.audio.size(), std::size_t{400} * 2352) << "overlap " << overlap;
    if (c.mustBeExact) {
      EXPECT_TRUE(exact) << "overlap " << overlap;
    } else {
      EXPECT_TRUE(exact || rip.Has(JitterError)) << "overlap " << overlap;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SilenceAndSlips,
    ::testing::Values(
        // Slips just before the silence, where music still places every block.
        SilenceCase{"BeforeTheSilence", Window(1740, 1790, 8, emulator::kAlways), true},
        // Slips inside the silence, once or for a stretch: whatever the drive did, zeros are zeros.
        SilenceCase{"InsideTheSilenceOnce", Window(1850, 1990, -40, 1), true},
        SilenceCase{"InsideTheSilenceForAStretch", Window(1850, 1950, 588, emulator::kAlways), true},
        // A single slip of any block whose overlap is silent, up to the music's return: a
        // second read disagrees with it, a third agrees with the second.
        SilenceCase{"AroundTheMusicsReturn", Window(1960, 2000, 8, 1), true},
        SilenceCase{"AroundTheMusicsReturnEarly", Window(1960, 2000, -1176, 1), true},
        // Twice in a row: two reads agree on the wrong place. The music after the silence
        // then shows that output and drive disagree, which no comparison can settle.
        SilenceCase{"TwiceAroundTheMusicsReturn", Window(1960, 2000, 8, 2), false},
        // Slipped from inside the silence into the music and beyond, on every read. No
        // comparison can tell this drive from a disc whose silence is 8 bytes longer.
        SilenceCase{"SlippedAcrossTheMusicsReturnThenBack", Window(1960, 2060, 8, emulator::kAlways), false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pelorin
