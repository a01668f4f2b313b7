// Secure rips on a virtual drive: damage that reads differently every time is settled to the
// disc's own bytes by re-reads around it alone, in a FLAC file as in a WAV file, damage that
// reads the same every time is never called accurate, and a clean disc that the database
// confirms costs one pass of drive time.
#include "ripper/secure/secure_rip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/control_rig.h"
#include "emulator/mechanism/clock.h"
#include "ripper/output/flac_tools.h"
#include "ripper/output/file_commit.h"
#include "ripper/output/file_tags.h"
#include "ripper/output/flac_writer.h"
#include "ripper/output/track_checksums.h"
#include "ripper/output/vorbis_comments.h"
#include "ripper/secure/disputed_frames.h"
#include "ripper/secure/flac_audio.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

using Kind = AccurateRipVerdict::Kind;
constexpr std::size_t kFrameBytes = 2352;
constexpr std::uint8_t kReadCd = 0xBE;

class QuietObserver final : public RipObserver {
 public:
  void RunStarted() override {}
  void PassStarted(RipPass pass) override { passes.push_back(pass); }
  void FileStarted(const FileProgress&) override {}
  void Status(std::int32_t, std::int32_t, const FileProgress*) override {}
  void FileEnded() override {}
  void RunEnded() override {}
  bool StopRequested() override { return false; }
  std::vector<RipPass> passes;
};

std::vector<std::uint8_t> DiscAudio(const emulator::DiscImage& disc, const PlannedFile& file) {
  std::vector<std::uint8_t> bytes(file.Frames() * kFrameBytes);
  EXPECT_TRUE(disc.ReadStream(std::int64_t{file.start} * static_cast<std::int64_t>(kFrameBytes), bytes.data(),
                              bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> FileAudio(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return bytes.size() < 44 ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end());
}

// The audio of a file of the rip, wherever the rip left it, as flac decodes a FLAC file.
std::vector<std::uint8_t> RippedAudio(const FileResult& file) {
  return file.planned.path.extension() == ".wav" ? FileAudio(file.writtenAs) : testing::FlacDecoded(file.writtenAs);
}

// The database's answer for a disc whose every track was ripped as the image holds it, or from
// a pressing cut `shift` samples later.
AccurateRipLookup Confirming(const emulator::DiscImage& disc, const RipPlan& plan, std::int32_t shift = 0) {
  AccurateRipLookup lookup{.state = AccurateRipLookup::State::Found, .response = {}, .reason = {}};
  AccurateRipPressing pressing;
  for (const PlannedFile& file : plan.files) {
    TrackChecksums sums(file);
    std::vector<std::uint8_t> bytes(file.Frames() * kFrameBytes);
    EXPECT_TRUE(disc.ReadStream(std::int64_t{file.start} * static_cast<std::int64_t>(kFrameBytes) + 4 * shift,
                                bytes.data(), bytes.size()));
    sums.Add(bytes);
    pressing.tracks.push_back({.confidence = 7, .crc = sums.Accurate()->V1(), .crc450 = 0});
  }
  lookup.response.pressings.push_back(pressing);
  return lookup;
}

AccurateRipLookup NotInDatabase() {
  return {.state = AccurateRipLookup::State::NotInDatabase, .response = {}, .reason = {}};
}

emulator::DriveProfile WithC2(emulator::C2Quality quality, std::uint16_t cacheFrames, std::int32_t offset = 0) {
  emulator::DriveProfile profile;
  profile.readOffsetSamples = offset;
  profile.capabilities[3] |= 0x10;  // byte 5 bit 4: C2 pointers
  profile.c2Quality = quality;
  profile.cacheFrames = cacheFrames;
  return profile;
}

struct Rip {
  Rip(std::shared_ptr<const emulator::DiscImage> image, emulator::DriveProfile profile, emulator::FaultPlan faults,
      AudioFormat as = AudioFormat::Wav, std::shared_ptr<emulator::Clock> clock = nullptr)
      : offset(profile.readOffsetSamples),
        format(as),
        disc(std::move(image)),
        drive(std::make_shared<emulator::VirtualDrive>(disc, std::move(profile), std::move(faults), std::move(clock))),
        rig({{'D', drive}}) {
    CPelorinCtrl& control = rig.Control();
    control.OpenDrive(0);
    control.SetJitterMode(Always);
    control.SetJitterOverLap(1);
    layout = *ReadDiscLayout(control);
    RipRequest request;
    request.outDir = dir.Path();
    request.format = format;
    request.tags.album = "Café Tapes";
    request.tags.tracks[2].title = "Dämmerung";
    plan = *PlanRip(layout, request, {.samples = offset});  // corrected as the drive needs
  }

  RipSummary Run(const AccurateRipLookup& lookup, bool secure = true, RereadLimits limits = {},
                 bool driveCaches = true, std::int32_t overlapTrustFrames = SecureRipOptions{}.overlapTrustFrames) {
    auto output = RipOutput::Create(plan, format);
    auto summary = RunSecureRip(rig.Host(), layout, plan, output, observer, lookup,
                                {.secure = secure,
                                 .mendable = true,
                                 .limits = limits,
                                 .driveCaches = driveCaches,
                                 .overlapTrustFrames = overlapTrustFrames});
    EXPECT_TRUE(summary.Ok()) << summary.Error();
    return *summary;
  }

  std::int32_t offset;
  AudioFormat format;
  std::shared_ptr<const emulator::DiscImage> disc;
  std::shared_ptr<emulator::VirtualDrive> drive;
  testing::TempDir dir;
  testing::ControlRig rig;
  DiscLayout layout;
  RipPlan plan;
  QuietObserver observer;
};

// Frames of the disc that a READ CD asked for.
struct ReadFrames {
  std::int32_t first;
  std::int32_t end;
  bool c2;
};
std::vector<ReadFrames> C2Reads(const emulator::CommandLog& log) {
  std::vector<ReadFrames> reads;
  for (const auto& entry : log.Entries()) {
    if (entry.Opcode() != kReadCd || (entry.cdb[9] & 0x06) == 0) continue;
    const std::int32_t lba = entry.cdb[2] << 24 | entry.cdb[3] << 16 | entry.cdb[4] << 8 | entry.cdb[5];
    const std::int32_t count = entry.cdb[6] << 16 | entry.cdb[7] << 8 | entry.cdb[8];
    reads.push_back({lba, lba + count, true});
  }
  return reads;
}

TEST(RipperSecureRipTest, UnstableSectorsComeOutAsTheDiscHoldsThemWithRereadsOnlyAroundThem) {
  struct Case {
    const char* name;
    emulator::C2Quality c2;
    std::uint16_t cacheFrames;
    std::int32_t offset;
  } const cases[] = {
      {"accurate C2, no cache", emulator::C2Quality::Accurate, 0, 0},
      {"no C2 flags, a cache", emulator::C2Quality::None, 1024, 0},
      {"wrong C2 flags, a cache", emulator::C2Quality::Wrong, 1024, 0},
      {"accurate C2, an offset of +667", emulator::C2Quality::Accurate, 1024, 667},
  };
  constexpr std::int32_t kDamageFirst = 2600;  // in track 2
  constexpr std::int32_t kDamageEnd = 2640;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator::FaultPlan faults;
    faults.unstable.push_back({.firstFrame = kDamageFirst, .endFrame = kDamageEnd, .seed = 3, .samplesPerFrame = 16});
    Rip rip(testing::ThreeTrackDisc(), WithC2(c.c2, c.cacheFrames, c.offset), faults);
    const RipSummary summary = rip.Run(NotInDatabase());
    ASSERT_EQ(summary.files.size(), 3u);
    for (const FileResult& file : summary.files) {
      SCOPED_TRACE(file.planned.name);
      EXPECT_TRUE(file.Complete());
      EXPECT_TRUE(file.secure.tested);
      EXPECT_TRUE(file.secure.unresolved.empty());
      // An offset leaves silence where the drive cannot reach, at the disc's two ends.
      if (c.offset == 0 || file.planned.number == 2) {
        EXPECT_EQ(FileAudio(file.planned.path), DiscAudio(*rip.disc, file.planned));
      }
      EXPECT_EQ(file.accurateRip.kind, Kind::NotInDatabase);
    }
    // Only track 2 was read again, and only around the damage.
    EXPECT_TRUE(summary.files[0].secure.reread.empty());
    EXPECT_TRUE(summary.files[2].secure.reread.empty());
    ASSERT_FALSE(summary.files[1].secure.reread.empty());
    // The damage, and at most the blocks of the copy that it made fail their overlap check.
    constexpr std::int32_t kBlock = 27;
    EXPECT_LE(summary.files[1].secure.reread.front().first, kDamageFirst);
    EXPECT_GE(summary.files[1].secure.reread.front().first, kDamageFirst - kBlock);
    EXPECT_GE(summary.files[1].secure.reread.back().end, kDamageEnd);
    EXPECT_LE(summary.files[1].secure.reread.back().end, kDamageEnd + kBlock);
    const auto reads = C2Reads(rip.drive->Log());
    EXPECT_FALSE(reads.empty());
    for (const ReadFrames& read : reads) {
      EXPECT_GE(read.first, kDamageFirst - kBlock - 1);
      EXPECT_LE(read.end, kDamageEnd + kBlock + 1);
    }
    std::printf("%s: %d re-reads of %d frames\n", c.name, summary.files[1].secure.rereads,
                summary.files[1].secure.reread.back().end - summary.files[1].secure.reread.front().first);
    EXPECT_EQ(rip.observer.passes, (std::vector<RipPass>{RipPass::Test, RipPass::Reread}));
  }
}

// Audio reads of a single frame: what the rip sends to keep a cache out.
int OneFrameReads(const emulator::CommandLog& log) {
  int count = 0;
  for (const auto& entry : log.Entries()) {
    if (entry.Opcode() == kReadCd && (entry.cdb[6] << 16 | entry.cdb[7] << 8 | entry.cdb[8]) == 1) ++count;
  }
  return count;
}

// Damage in four places a few blocks apart, within the reach of one another's read-ahead: the
// pieces share one flush a round and are read from the last to the first, so no re-read is
// answered by the cache an earlier one filled, and the files come out as the disc holds them.
// A drive known to keep no audio gets no flush at all. The passes' drive time is recorded.
TEST(RipperSecureRipTest, NeighbouringPiecesShareOneFlushARoundAndADriveWithoutACacheGetsNone) {
  struct Case {
    const char* name;
    std::uint16_t cacheFrames;
    bool driveCaches;
  } const cases[] = {{"a cache of 1024 frames", 1024, true}, {"no cache, and known to keep none", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator::FaultPlan faults;
    for (const std::int32_t first : {2400, 2500, 2600, 2700}) {
      faults.unstable.push_back({.firstFrame = first, .endFrame = first + 10, .seed = 5, .samplesPerFrame = 16});
    }
    Rip rip(testing::ThreeTrackDisc(), WithC2(emulator::C2Quality::None, c.cacheFrames), faults);
    const RipSummary summary = rip.Run(NotInDatabase(), true, {}, c.driveCaches);
    for (const FileResult& file : summary.files) {
      SCOPED_TRACE(file.planned.name);
      EXPECT_TRUE(file.Complete());
      EXPECT_EQ(FileAudio(file.planned.path), DiscAudio(*rip.disc, file.planned));
    }
    const int rereads = summary.files[1].secure.rereads;
    const int flushes = OneFrameReads(rip.drive->Log());
    if (c.driveCaches) {
      // One before the test pass, and at most one a round of re-reads.
      EXPECT_GE(flushes, 2);
      EXPECT_LE(flushes, 1 + RereadLimits{}.readsPerPiece);
      EXPECT_LT(flushes * 2, rereads);
    } else {
      EXPECT_EQ(flushes, 0);
    }
    std::vector<std::string> passes;
    for (const DriveTime& pass : summary.passes) passes.push_back(pass.what);
    EXPECT_EQ(passes, (std::vector<std::string>{"copy", "test", "re-reads"}));
    // The copy read every frame of the disc once, with the overlap of its blocks on top.
    EXPECT_GE(summary.passes[0].audioFrames, 4500u);
    EXPECT_LT(summary.passes[0].audioFrames, 4500u * 28 / 26 + 27);
    EXPECT_GT(summary.passes[0].commands, 4500u / 27);
    std::printf("%s: %d re-reads, %d flushes\n", c.name, rereads, flushes);
  }
}

TEST(RipperSecureRipTest, StableCorruptionIsNeverCalledAccurate) {
  emulator::FaultPlan faults;
  faults.corrupt.push_back({.firstFrame = 3000, .endFrame = 3003, .seed = 5, .samplesPerFrame = 4});
  Rip rip(testing::ThreeTrackDisc(), {}, faults);
  const RipSummary summary = rip.Run(Confirming(*rip.disc, rip.plan));
  ASSERT_EQ(summary.files.size(), 3u);
  EXPECT_EQ(summary.files[0].accurateRip.kind, Kind::Accurate);
  EXPECT_EQ(summary.files[2].accurateRip.kind, Kind::Accurate);
  const FileResult& damaged = summary.files[1];
  EXPECT_EQ(damaged.accurateRip.kind, Kind::NotAccurate);
  // Read the same wrong way twice: test and copy agree, and nothing could mend it.
  EXPECT_TRUE(damaged.secure.tested);
  EXPECT_EQ(damaged.secure.testCrc32, damaged.crc32);
  EXPECT_TRUE(damaged.secure.reread.empty());
  // Confirmed tracks were read once.
  EXPECT_FALSE(summary.files[0].secure.tested);
  EXPECT_FALSE(summary.files[2].secure.tested);
}

// The database knows a pressing cut 12 samples from the one in the drive: no track is accurate,
// and each names the shift at which it would be, read back from a WAV or a FLAC file alike.
TEST(RipperSecureRipTest, ATrackOfAnotherPressingIsNotAccurateAndSaysWhereItWouldMatch) {
  for (const AudioFormat format : {AudioFormat::Wav, AudioFormat::Flac}) {
    SCOPED_TRACE(FileExtension(format));
    if (format == AudioFormat::Flac && !testing::FlacToolsPresent()) continue;  // flac decodes the files
    Rip rip(testing::ThreeTrackDisc(), {}, {}, format);
    const RipSummary summary = rip.Run(Confirming(*rip.disc, rip.plan, 12));
    ASSERT_EQ(summary.files.size(), 3u);
    for (const FileResult& file : summary.files) {
      SCOPED_TRACE(file.planned.name);
      EXPECT_EQ(file.accurateRip.kind, Kind::NotAccurate);
      ASSERT_EQ(file.otherPressings.size(), 1u);
      EXPECT_EQ(file.otherPressings[0].shift, 12);
      EXPECT_EQ(file.otherPressings[0].version, 1);
      EXPECT_EQ(file.otherPressings[0].confidence, 7);
      EXPECT_EQ(RippedAudio(file), DiscAudio(*rip.disc, file.planned));
    }
  }
}

// As the tag writer keeps them: by field name, each field's values in their order.
std::string TagLines(Comments comments) {
  std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string lines;
  for (const auto& [key, value] : comments) lines += key + "=" + value + "\n";
  return lines;
}

// A FLAC rip is mended as the WAV rip is: the same reads, the same frames settled and given up,
// the same checksums, and a file that decodes to the WAV file's bytes, the disc's own in every
// frame not given up. Its tags come through the rewrite, and the verdict's still fit in.
TEST(RipperSecureRipTest, AFlacRipIsMendedAsTheWavRipIs) {
  if (!testing::FlacToolsPresent()) GTEST_SKIP() << "flac and metaflac judge the FLAC files";
  struct Case {
    const char* name;
    int readsPerPiece;
    bool settles;
  } const cases[] = {
      {"reads enough to settle", 16, true},
      {"too few reads to settle every frame", 2, false},
  };
  const auto disc = testing::ThreeTrackDisc();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator::FaultPlan faults;
    faults.unstable.push_back({.firstFrame = 2600, .endFrame = 2640, .seed = 3, .samplesPerFrame = 16});
    struct Ripped {
      RipSummary summary;
      std::vector<std::vector<std::uint8_t>> audio;  // of each file
    };
    // One rip at a time: the drive letter names one virtual drive.
    const auto ripAs = [&](AudioFormat format) {
      Rip rip(disc, WithC2(emulator::C2Quality::Accurate, 0), faults, format);
      Ripped ripped{rip.Run(NotInDatabase(), true, {.readsPerPiece = c.readsPerPiece}), {}};
      for (const FileResult& file : ripped.summary.files) {
        ripped.audio.push_back(RippedAudio(file));
        if (format == AudioFormat::Flac) {
          EXPECT_EQ(testing::FlacTags(file.writtenAs), TagLines(VorbisCommentsFor(rip.plan.tags, file.planned)));
        }
      }
      if (format == AudioFormat::Flac && ripped.summary.files.size() == 3) {
        const std::string& mended = ripped.summary.files[1].writtenAs;
        const auto size = std::filesystem::file_size(mended);
        EXPECT_TRUE(WriteFileTags(mended, AudioFormat::Flac, {{"ACCURATERIPRESULT", "not present in database"}}, {}).Ok());
        EXPECT_EQ(std::filesystem::file_size(mended), size);
      }
      return ripped;
    };
    const Ripped wav = ripAs(AudioFormat::Wav);
    const Ripped flac = ripAs(AudioFormat::Flac);
    ASSERT_EQ(wav.summary.files.size(), 3u);
    ASSERT_EQ(flac.summary.files.size(), 3u);
    ASSERT_FALSE(flac.summary.files[1].secure.reread.empty());
    EXPECT_EQ(flac.summary.files[1].secure.unresolved.empty(), c.settles);
    for (std::size_t i = 0; i < 3; ++i) {
      const FileResult& w = wav.summary.files[i];
      const FileResult& f = flac.summary.files[i];
      SCOPED_TRACE(f.planned.name);
      EXPECT_EQ(f.secure.reread, w.secure.reread);
      EXPECT_EQ(f.secure.unresolved, w.secure.unresolved);
      EXPECT_EQ(f.secure.settled, w.secure.settled);
      EXPECT_EQ(f.secure.rereads, w.secure.rereads);
      EXPECT_EQ(f.Complete(), w.Complete());
      EXPECT_EQ(f.crc32, w.crc32);
      EXPECT_EQ(f.accurateRipV1, w.accurateRipV1);
      const std::vector<std::uint8_t>& audio = flac.audio[i];
      EXPECT_TRUE(audio == wav.audio[i]);
      // What the rip reports is what the file holds.
      TrackChecksums sums(f.planned);
      sums.Add(audio);
      EXPECT_EQ(f.crc32, sums.Crc());
      const std::vector<std::uint8_t> held = DiscAudio(*disc, f.planned);
      ASSERT_EQ(audio.size(), held.size());
      std::size_t given = 0;
      for (std::int32_t frame = f.planned.start; frame < f.planned.end; ++frame) {
        const bool givenUp = std::any_of(f.secure.unresolved.begin(), f.secure.unresolved.end(),
                                         [frame](const FrameSpan& span) { return span.first <= frame && frame < span.end; });
        const auto at = static_cast<std::size_t>(frame - f.planned.start) * kFrameBytes;
        if (!givenUp) {
          EXPECT_TRUE(std::equal(held.begin() + at, held.begin() + at + kFrameBytes, audio.begin() + at)) << frame;
        }
        given += givenUp ? 1 : 0;
      }
      EXPECT_EQ(given, static_cast<std::size_t>(FramesIn(f.secure.unresolved)));
    }
  }
}

// Where the mended FLAC file was to be written stands taken: the file keeps the copy's audio,
// whole and as the copy wrote it, and the frames the mends were for are given up, not settled.
TEST(RipperSecureRipTest, AFlacThatCannotTakeItsMendsKeepsTheCopyAndItsDoubts) {
  if (!testing::FlacToolsPresent()) GTEST_SKIP() << "flac judges the FLAC files";
  constexpr std::int32_t kDamageFirst = 2600;
  constexpr std::int32_t kDamageEnd = 2640;
  emulator::FaultPlan faults;
  faults.unstable.push_back({.firstFrame = kDamageFirst, .endFrame = kDamageEnd, .seed = 3, .samplesPerFrame = 16});
  Rip rip(testing::ThreeTrackDisc(), WithC2(emulator::C2Quality::Accurate, 0), faults, AudioFormat::Flac);
  // As a folder made read-only would, for anyone but root.
  const std::filesystem::path taken = MendingPath(MarkedPath(rip.plan.files[1]).string());
  ASSERT_TRUE(std::filesystem::create_directory(taken));
  const RipSummary summary = rip.Run(NotInDatabase());
  ASSERT_EQ(summary.files.size(), 3u);
  EXPECT_TRUE(summary.files[0].Complete());
  EXPECT_TRUE(summary.files[2].Complete());

  const FileResult& damaged = summary.files[1];
  EXPECT_FALSE(damaged.Complete());
  EXPECT_FALSE(damaged.secure.settled);
  ASSERT_FALSE(damaged.secure.unresolved.empty());
  EXPECT_LE(damaged.secure.unresolved.front().first, kDamageFirst);
  EXPECT_GE(damaged.secure.unresolved.back().end, kDamageEnd);
  EXPECT_GE(damaged.secure.unresolved.front().first, damaged.secure.reread.front().first);
  EXPECT_LE(damaged.secure.unresolved.back().end, damaged.secure.reread.back().end);
  EXPECT_EQ(damaged.writtenAs, KeptPath(damaged.planned.path).string());
  EXPECT_FALSE(std::filesystem::exists(damaged.planned.path));
  EXPECT_TRUE(std::filesystem::is_directory(taken));
  // The copy's file, whole: it decodes, to the audio the copy's checksums were taken of.
  const std::vector<std::uint8_t> audio = RippedAudio(damaged);
  ASSERT_EQ(audio.size(), damaged.planned.Frames() * kFrameBytes);
  TrackChecksums sums(damaged.planned);
  sums.Add(audio);
  EXPECT_EQ(sums.Crc(), damaged.crc32);
  EXPECT_FALSE(audio == DiscAudio(*rip.disc, damaged.planned));
}

// The copy of a disc the database knows goes on without the overlap once the drive has read its
// first stretch in place; whatever the drive does after that, every file ends as the disc holds
// it, and a file the copy may have got wrong is read again with the overlap.
TEST(RipperSecureRipTest, ACopyWithoutTheOverlapEndsExactOnADriveThatSlipsOrFails) {
  emulator::SyntheticLayout layout;
  for (int t = 0; t < 3; ++t) layout.tracks.push_back({.frames = 600});
  layout.seed = 5;
  constexpr std::int32_t kTrust = 700;
  const auto image = emulator::DiscImage::Synthetic(layout);
  const RipPlan plan = Rip(image, {}, {}).plan;
  const std::int32_t early = plan.files[0].start + 100;
  // Past the first kTrust frames, and away from the frames the rip reads before its copy.
  const std::int32_t late = plan.files[2].start + 150;
  const auto slips = [](std::int32_t first, std::int32_t frames, std::int32_t bytes, std::uint32_t reads = 1) {
    return emulator::JitterFault{.firstFrame = first, .endFrame = first + frames, .shiftBytes = bytes, .reads = reads};
  };
  struct Case {
    const char* name;
    bool known;
    std::vector<emulator::JitterFault> jitter;
    std::vector<emulator::ReadErrorFault> readErrors;
    bool copyDropsOverlap;
  } const cases[] = {
      {"known, a slip after the stretch", true, {slips(late, 27, 12)}, {}, true},
      {"known, a place it slips on every time, after the stretch", true, {slips(late, 27, 12, emulator::kAlways)}, {},
       true},
      {"known, slipping from the start", true, {slips(early, 27, -8), slips(early + 400, 27, 16), slips(late, 27, 12)}, {}, false},
      {"known, reads that fail, then a slip", true, {slips(late, 27, -20)},
       {{.firstFrame = late - 200, .endFrame = late - 199, .failingAttempts = 4}}, true},
      {"not in the database, a slip and reads that fail", false, {slips(late, 27, 12)},
       {{.firstFrame = early + 900, .endFrame = early + 901, .failingAttempts = 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator::FaultPlan faults;
    faults.jitter = c.jitter;
    faults.readErrors = c.readErrors;
    Rip rip(image, {}, faults);
    const RipSummary summary =
        rip.Run(c.known ? Confirming(*image, rip.plan) : NotInDatabase(), true, {}, false, kTrust);
    ASSERT_FALSE(summary.passes.empty());
    EXPECT_EQ(summary.passes.front().speed.find("without the overlap") != std::string::npos, c.copyDropsOverlap)
        << summary.passes.front().speed;
    for (const FileResult& file : summary.files) {
      SCOPED_TRACE(file.planned.number);
      EXPECT_TRUE(file.secure.unresolved.empty());
      if (c.known) {
        EXPECT_EQ(file.accurateRip.kind, Kind::Accurate);
      } else {
        EXPECT_TRUE(file.secure.settled);
      }
      EXPECT_TRUE(RippedAudio(file) == DiscAudio(*rip.disc, file.planned));
    }
    // What the copy may have read without the overlap, the test read with it.
    if (c.copyDropsOverlap) {
      EXPECT_TRUE(summary.files[2].secure.tested);
    }
  }
}

// Six tracks of 27 seconds on a 48x drive with the mechanism's times: a secure rip of a disc the
// database confirms reads it once, and costs no more drive time than a plain pass does.
TEST(RipperSecureRipTest, AConfirmedCleanDiscCostsOnePassOfDriveTime) {
  emulator::SyntheticLayout layout;
  for (int t = 0; t < 6; ++t) layout.tracks.push_back({.frames = 2000});
  layout.seed = 11;
  const auto image = emulator::DiscImage::Synthetic(layout);
  emulator::DriveProfile profile;
  profile.simulatedReadSpeed = 48;
  profile.spindle = emulator::Spindle::ConstantAngular;
  profile.seekSettleMs = 1;
  profile.fullStrokeSeekMs = 150;
  profile.commandOverheadUs = 300;
  profile.cacheFrames = 1024;

  const auto driveTime = [&](bool secure, bool plain) {
    auto clock = std::make_shared<emulator::ManualClock>();
    Rip rip(image, profile, {}, AudioFormat::Wav, clock);
    if (plain) {
      rip.rig.Control().SetJitterMode(None);
      rip.rig.Control().SetJitterOverLap(0);
    }
    const auto start = clock->Now();
    const RipSummary summary = rip.Run(Confirming(*image, rip.plan), secure);
    for (const FileResult& file : summary.files) {
      EXPECT_EQ(file.accurateRip.kind, Kind::Accurate);
      EXPECT_FALSE(file.secure.tested);
    }
    return std::chrono::duration<double>(clock->Now() - start).count();
  };
  const double plainPass = driveTime(false, true);
  const double secureRip = driveTime(true, false);
  EXPECT_LE(secureRip, 1.05 * plainPass) << "plain " << plainPass << " s, secure " << secureRip << " s";
  std::printf("drive time: plain pass %.2f s, secure rip %.2f s\n", plainPass, secureRip);
}

}  // namespace
}  // namespace pelorin::ripper
