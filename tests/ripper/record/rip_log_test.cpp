// The rip log: its exact text for a known rip, and the checksum line that proves it.
#include "ripper/record/rip_log.h"

#include <gtest/gtest.h>

#include "engine/extraction_types.h"
#include "ripper/record/log_checksum.h"
#include "ripper/ripped_file.h"

namespace pelorin::ripper {
namespace {

// A disc of three audio tracks and a data track; the rip asked for tracks 1, 2 and 3.
DiscLayout Disc() {
  // Lengths are given separately from starts because they cannot be derived from them: track 3
  // ends at 5775 + 900 = 6675, while the data track starts only at 18075. The lead-out is the end
  // of the data track, 18075 + 4500 = 22575, or 05:01:00 at 75 frames a second.
  DiscLayout disc;
  disc.tracks = {{.number = 1, .start = 0, .length = 3150, .audio = true, .copyPermitted = false},
                 {.number = 2, .start = 3150, .length = 2625, .audio = true, .copyPermitted = true, .preEmphasis = true},
                 {.number = 3, .start = 5775, .length = 900, .audio = true},
                 {.number = 4, .start = 18075, .length = 4500, .audio = false}};
  disc.leadOut = 22575;
  return disc;
}

// Track 1 went well and the database agrees; track 2 lost a block for good, beside a file of an
// earlier rip; track 3 was never reached.
RipSummary Summary() {
  // Each value set from here on shows up somewhere in kExpected, mostly in a form worked out from
  // it, so a change here needs the matching change there.
  RipSummary summary;
  RipSetup& setup = summary.setup;
  setup.vendor = "ACME";
  setup.product = "CD-ROM 52X";
  // The offset is printed with its sign, the source becomes the words in brackets, and overreads
  // being false gives "silence" past the edges.
  setup.readOffset = {.samples = 667, .source = OffsetSource::Remembered, .overreads = false};
  setup.cache = "flushed by a read far away";
  setup.jitterMode = "always";
  setup.overlap = 1;
  setup.blocks = 27;
  setup.retries = 5;
  setup.speed = 8;
  setup.secure = true;
  setup.cddbId = "0A02B803";
  setup.musicBrainzId = "Ou4tNFIkGilSz7nhSuwyoJUztP0-";
  setup.accurateRipId = "5/0/c/dBAR-003-0000c05a-0001a7e2-0a02b803.bin";
  setup.accurateRipLookup = "found";
  setup.musicBrainzLookup = "Album / Artist (2008, GB, 1f2e3d4c)";
  // The pregap column is the distance from this start to the track's own: 3150 - 3000 = 150
  // frames, printed as 00:02:00. Tracks without an entry get a dash for the pregap and the ISRC.
  summary.codes = {.starts = {{2, 3000}}, .catalog = "0602517484085", .isrcs = {{2, "USRC17607839"}}};
  summary.cueSheet = "/m/rip.cue";
  // The repaired ranges leave out their last frame, so they hold 2 + 1 = 3 frames, the count the
  // verdict gives beside the 700 samples.
  summary.ctdb = {.kind = CtdbResult::Kind::Accurate, .reason = {}, .id = "VukMWWItblELRM.CEFpXxw0FlME-",
                  .lookup = "found", .confidence = 4, .total = 5, .shift = -30,
                  .repaired = {{4010, 4012}, {4500, 4501}}, .repairedSamples = 700, .tracks = {}};
  // The average speed is audio time over drive time: 6750 frames are 90 s of audio, and 90 / 12.5
  // gives 7.2x. The test pass has 2700 frames, 36 s, over 6 s, which gives 6.0x.
  summary.passes = {{.what = "copy", .seconds = 12.5, .commands = 420, .audioFrames = 6750, .speed = "8x"},
                    {.what = "test", .seconds = 6.0, .commands = 110, .audioFrames = 2700,
                     .speed = "8x; 4x while retrying 2 block(s) after a failed read, 8x again after each"}};
  // The whole rip has its own figures and is not the sum of the passes: its frames do add up to
  // 9450, but its 560 commands and 20.25 s exceed the 530 and 18.5 of the two passes.
  summary.driveTime = {.what = "rip", .seconds = 20.25, .commands = 560, .audioFrames = 9450, .speed = "8x"};

  FileResult first = testing::RippedFile(1, 3150);
  first.planned.start = 0;
  first.planned.end = 3150;
  first.planned.wholeTrack = true;
  first.planned.path = "/m/track01.wav";
  first.writtenAs = "/m/track01.wav";
  first.crc32 = 0x42EA2071;
  first.accurateRipV1 = 0x65D2D963;
  first.accurateRipV2 = 0x78E9F1C1;
  first.accurateRip = {.kind = AccurateRipVerdict::Kind::Accurate, .version = 2, .confidence = 12, .totalConfidence = 15, .reason = {}};
  first.secure.tested = true;
  // Equal to crc32 above, which gives "matches the test"; track 2 has two different values and
  // gets the other wording.
  first.secure.testCrc32 = 0x42EA2071;
  // The peak is printed as a share of 32768: 32113 gives 98.0 %, and track 2's 16384 gives 50.0 %.
  first.levels.peak = 32113;
  first.progress->jitterDetected = 2;
  first.progress->jitterCorrected = 2;

  FileResult second = testing::RippedFile(2, 2625);
  second.planned.start = 3150;
  second.planned.end = 5775;
  second.planned.wholeTrack = true;
  second.planned.path = "/m/track02.wav";
  // A marked file beside an older one makes the File line name two paths: the one written, from
  // writtenAs, and the older one, from planned.path.
  second.place = {.kind = FilePlace::Kind::Marked, .olderKept = true, .problem = {}};
  second.writtenAs = "/m/track02.wav.incomplete";
  second.preEmphasis = true;
  second.crc32 = 0x0BADF00D;
  second.accurateRipV1 = 0x11111111;
  second.accurateRipV2 = 0x22222222;
  second.accurateRip = {.kind = AccurateRipVerdict::Kind::NotAccurate, .version = 0, .confidence = 0, .totalConfidence = 15, .reason = {}};
  second.secure.tested = true;
  second.secure.testCrc32 = 0x0BADBEEF;
  // The log prints the last frame of a range, not its end: {4000, 4027} becomes 4000-4026, and the
  // single frame {5000, 5001} becomes 5000-5000. Frame 4000 is 53 whole seconds and 25 frames,
  // hence 00:53:25.
  second.secure.reread = {{4000, 4027}, {5000, 5001}};
  second.secure.unresolved = {{4010, 4012}};
  second.levels.peak = 16384;
  FileProgress& p = *second.progress;
  // More failures than the eight frames listed below, so the line ends with "and 2 more".
  p.readFailures = 10;
  p.readFailureFrames = {3987, 4014, 4041, 4068, 4095, 4122, 4149, 4176};
  p.retries = 10;
  // The file has unresolved frames as well, but its outcome names the unreadable block.
  p.failedBlocks = 1;
  p.failedBlockFrames = {4014};

  FileResult third = testing::RippedFile(3, 900);
  third.planned.start = 5775;
  third.planned.end = 6675;
  third.planned.wholeTrack = true;
  third.planned.path = "/m/track03.wav";
  // The missing progress is what makes the outcome "not reached"; the jitter, failure and retry
  // lines are still printed, with zeros or "none". The AccurateRip checksums are not touched here,
  // so the log shows the ones RippedFile set.
  third.progress.reset();
  third.frames = 0;
  third.crc32 = 0;
  third.place = {};
  third.writtenAs.clear();
  third.accurateRip = {.kind = AccurateRipVerdict::Kind::NotVerified, .version = 0, .confidence = 0, .totalConfidence = 0, .reason = "the copy is incomplete"};

  summary.files = {first, second, third};
  return summary;
}

// Compared byte for byte, so the column padding and the blank lines are part of the test. The text
// starts right after the opening bracket, with no line feed before it, and ends with a blank line.
// A comment placed inside the literal would become part of the expected log.
constexpr const char* kExpected = R"(pelorin 1.4 rip log
Date: 2026-12-25 20:30:00 UTC

Drive
  Vendor:          ACME
  Product:         CD-ROM 52X
  Read offset:     +667 samples (remembered for this drive model)
  Past the edges:  silence
  Cache:           flushed by a read far away

Settings
  Secure passes:   yes
  Jitter mode:     always
  Overlap:         1 frame(s)
  Blocks:          27 frame(s) a read
  Retries:         5 attempt(s) a block
  Speed:           8x

Table of contents
  Track    Start   Length  Start     Length    Type   Pre-emphasis  Pregap    ISRC
     01        0     3150  00:00:00  00:42:00  audio  no            -         -
     02     3150     2625  00:42:00  00:35:00  audio  yes           00:02:00  USRC17607839
     03     5775      900  01:17:00  00:12:00  audio  no            -         -
     04    18075     4500  04:01:00  01:00:00  data   no            -         -
  Lead-out  22575           05:01:00

Disc identifiers
  Catalogue no.:   0602517484085
  CDDB:            0A02B803
  MusicBrainz:     Ou4tNFIkGilSz7nhSuwyoJUztP0-
  Release:         Album / Artist (2008, GB, 1f2e3d4c)
  AccurateRip:     5/0/c/dBAR-003-0000c05a-0001a7e2-0a02b803.bin (found)
  CTDB:            VukMWWItblELRM.CEFpXxw0FlME- (found)

Track 01
  File:            /m/track01.wav (under its final name)
  Frames:          3150 of 3150, from 0 (00:00:00)
  Peak level:      98.0 %
  Pre-emphasis:    no
  Test CRC:        42EA2071
  Copy CRC:        42EA2071 (matches the test)
  AccurateRip v1:  65D2D963
  AccurateRip v2:  78E9F1C1
  AccurateRip:     accurately ripped (v2, confidence 12 of 15)
  Jitter:          2 detected, 2 corrected, 0 uncorrected
  Jitter errors:   none
  Read failures:   none
  Retries:         0
  Given up:        none
  Re-read:         none
  Unresolved:      none
  Outcome:         complete, accurately ripped

Track 02
  File:            /m/track02.wav.incomplete (under its marked name; the older /m/track02.wav was left as it was)
  Frames:          2625 of 2625, from 3150 (00:42:00)
  Peak level:      50.0 %
  Pre-emphasis:    yes
  Test CRC:        0BADBEEF
  Copy CRC:        0BADF00D (differs from the test)
  AccurateRip v1:  11111111
  AccurateRip v2:  22222222
  AccurateRip:     not accurate (15 submissions)
  Jitter:          0 detected, 0 corrected, 0 uncorrected
  Jitter errors:   none
  Read failures:   10, in blocks from frames 3987 (00:53:12), 4014 (00:53:39), 4041 (00:53:66), 4068 (00:54:18), 4095 (00:54:45), 4122 (00:54:72), 4149 (00:55:24), 4176 (00:55:51), and 2 more
  Retries:         10
  Given up:        1, blocks from frames 4014 (00:53:39)
  Re-read:         00:53:25-00:53:51 (frames 4000-4026), 01:06:50-01:06:50 (frames 5000-5000)
  Unresolved:      00:53:35-00:53:36 (frames 4010-4011)
  Outcome:         incomplete: 1 unreadable block(s)

Track 03
  File:            not written
  Frames:          0 of 900, from 5775 (01:17:00)
  Peak level:      0.0 %
  Pre-emphasis:    no
  Test CRC:        not tested
  Copy CRC:        00000000
  AccurateRip v1:  12345678
  AccurateRip v2:  9ABCDEF0
  AccurateRip:     not verified: the copy is incomplete
  Jitter:          0 detected, 0 corrected, 0 uncorrected
  Jitter errors:   none
  Read failures:   none
  Retries:         0
  Given up:        none
  Re-read:         none
  Unresolved:      none
  Outcome:         incomplete: not reached

Drive time
  Copy:            12.50 s, 420 command(s), 6750 frame(s) read, 7.2x on average; speed 8x
  Test:            6.00 s, 110 command(s), 2700 frame(s) read, 6.0x on average; speed 8x; 4x while retrying 2 block(s) after a failed read, 8x again after each
  Whole rip:       20.25 s, 560 command(s), 9450 frame(s) read, 6.2x on average; speed 8x

CUETools database
  Verdict:         accurate after a repair of 700 samples in 3 frames from the database's parity, confidence 4 of 5, at -30 samples
  Repaired:        00:53:35-00:53:36 (frames 4010-4011), 01:00:00-01:00:00 (frames 4500-4500)

Outcome
  1 of 3 file(s) complete and under their final names; 2 failed or incomplete.
  Cue sheet:       /m/rip.cue

)";

TEST(RipperRipLogTest, TellsTheWholeRipInAFixedText) {
  const std::string text = RipLogText(Summary(), Disc(), {.program = "pelorin 1.4", .date = "2026-12-25 20:30:00 UTC"});
  EXPECT_EQ(text, kExpected);
}

// A file is a range when wholeTrack is not set. It is then headed by its frames, with the last one
// included, so 3000 to 3300 reads 3000-3299, and it has no AccurateRip checksums. The setup is
// left at its defaults, which is why the speed reads as the drive's own.
TEST(RipperRipLogTest, ARangeAndARunThatNeverStartedSayWhatTheyAre) {
  RipSummary summary;
  FileResult range = testing::RippedFile(1, 300);
  range.planned.start = 3000;
  range.planned.end = 3300;
  range.accurateRipV1.reset();
  range.accurateRipV2.reset();
  summary.files = {range};
  const std::string text = RipLogText(summary, Disc(), {.program = "pelorin 1.4", .date = "d"});
  EXPECT_NE(text.find("\nRange of frames 3000-3299\n  File:            /m/t1.wav (under its final name)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  AccurateRip:     none for a range of frames\n"), std::string::npos);
  EXPECT_NE(text.find("\n  All 1 file(s) complete and under their final names.\n"), std::string::npos);
  EXPECT_NE(text.find("\n  Speed:           the drive's own\n"), std::string::npos);

  // The same complete file stays in the summary, yet the outcome now tells only of the run's
  // failure: it takes the place of the count of files.
  summary.runFailure = BufferInitError;
  EXPECT_NE(RipLogText(summary, Disc(), {}).find("\nOutcome\n  The extraction did not start: no memory for the read buffers.\n"),
            std::string::npos);
}

// Every frame written, two that no re-read settled: the file is in doubt, not short.
TEST(RipperRipLogTest, AFileWithUnsettledFramesIsUnresolvedNotShort) {
  RipSummary summary;
  FileResult doubted = testing::RippedFile(1, 300);
  doubted.planned.start = 0;
  doubted.planned.end = 300;
  doubted.planned.wholeTrack = true;
  doubted.secure.tested = true;
  doubted.secure.reread = {{120, 122}};
  // The end is left out, so these are frames 120 and 121, the 2 of the outcome.
  doubted.secure.unresolved = {{120, 122}};
  doubted.place.kind = FilePlace::Kind::Marked;
  doubted.writtenAs = "/m/t1.wav.incomplete";
  summary.files = {doubted};
  const std::string text = RipLogText(summary, Disc(), {.program = "pelorin 1.4", .date = "d"});
  EXPECT_NE(text.find("\n  Outcome:         incomplete: 2 unresolved frame(s)\n"), std::string::npos) << text;
  // Searches the whole log, so the word must not turn up in any other line of it either.
  EXPECT_EQ(text.find("short"), std::string::npos) << text;
}

TEST(RipperLogChecksumTest, TheSealedLogVerifiesAndAnyChangeIsCaught) {
  const std::string body = RipLogText(Summary(), Disc(), {.program = "pelorin 1.4", .date = "2026-12-25 20:30:00 UTC"});
  const std::string sealed = SealLog(body);
  // The body must open the sealed text unchanged; the checksum line is only added after it.
  ASSERT_EQ(sealed.rfind(body, 0), 0u);
  // What `head -n -1 rip.log | sha256sum` shows.
  EXPECT_EQ(sealed.substr(body.size()), "Log checksum: " + Sha256Hex(body) + "\n");
  const auto verified = VerifyLog(sealed);
  ASSERT_TRUE(verified.Ok()) << verified.Error();
  EXPECT_EQ(*verified, Sha256Hex(body));

  const std::string edited = "the checksum does not match: the log was edited or truncated";
  std::string oneByte = sealed;
  // The label and its padding take 17 characters, so this is the first digit of the CRC: 0BADF00D
  // becomes 1BADF00D.
  oneByte[oneByte.find("Copy CRC:        0BADF00D") + 17] = '1';
  std::string digit = sealed;
  // The last character is the line feed, so the last digit stands one before it. It is swapped for
  // another valid digit, which keeps the line well formed and leaves only the mismatch to be
  // found.
  digit[digit.size() - 2] = digit[digit.size() - 2] == '0' ? '1' : '0';
  // The reasons tell the kinds of damage apart. Changed or missing bytes in the body leave a good
  // checksum line that no longer matches; a checksum line without its line feed counts as cut,
  // even when all its digits are there; and 64 upper-case digits have the right length but the
  // wrong form.
  struct Case {
    const char* name;
    std::string log;
    std::string reason;
  } const cases[] = {
      {"one byte of a CRC", oneByte, edited},
      {"one digit of the checksum", digit, edited},
      {"bytes cut from the middle", std::string(sealed).erase(sealed.find("  Retries:"), 17), edited},
      {"cut before the checksum line", body, "no checksum line: not a rip log, or cut before its end"},
      {"cut inside the checksum line", sealed.substr(0, sealed.size() - 10),
       "the checksum line is cut short: the log was truncated"},
      {"its last line feed gone", sealed.substr(0, sealed.size() - 1),
       "the checksum line is cut short: the log was truncated"},
      {"text added after it", sealed + "Peak level: 100 %\n",
       "text follows the checksum line: something was added to the log"},
      {"upper-case digits", body + "Log checksum: " + std::string(64, 'A') + "\n", "the checksum line is malformed"},
      {"empty", "", "no checksum line: not a rip log, or cut before its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = VerifyLog(c.log);
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), c.reason);
  }
  // A checksum line quoted inside the text is part of what the last one covers.
  const std::string quoting = SealLog(sealed);
  // The text now holds two checksum lines, and it verifies only if the last one is taken as the
  // seal.
  EXPECT_TRUE(VerifyLog(quoting).Ok());
}

}  // namespace
}  // namespace pelorin::ripper
