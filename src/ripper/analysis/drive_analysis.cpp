#include "ripper/analysis/drive_analysis.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "cd/frame_sizes.h"
#include "drive/cd_drive.h"
#include "drive/read_commands.h"
#include "ripper/offset/overread_probe.h"
#include "ripper/secure/stream_reader.h"

namespace pelorin::ripper {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kProbeFrames = 26;
constexpr std::uint32_t kChunkFrames = 64;
// More than the largest audio caches drives have, and what most hold at most.
constexpr std::int32_t kMostCacheFrames = 4600;
constexpr std::int32_t kCommonCacheFrames = 1500;
constexpr int kTrials = 3;
// A read from the disc that takes less than this was not timed by a mechanism.
constexpr double kMeasurableSeconds = 0.002;
constexpr double kLongestWait = 6.0;

std::string Millis(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

class Timer {
 public:
  explicit Timer(CDDrive& drive) : drive_(drive) {}

  // Seconds the read took, or a negative value when the drive failed it.
  double Read(std::int32_t first, std::uint32_t frames) {
    buffer_.resize(std::size_t{frames} * kFrameBytes);
    const auto start = Clock::now();
    const bool read = drive_.ReadFrames(first, frames, buffer_.data(), static_cast<std::uint32_t>(buffer_.size())) == cdNoError;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return read ? seconds : -1.0;
  }

 private:
  CDDrive& drive_;
  std::vector<std::uint8_t> buffer_;
};

// A drive with a cache answers a second read of the frames it just read from what it kept, with
// no seek and no reading; one without reads the disc again, which takes at least as long as
// reading the frames after them does. (The first read is no measure: it carries the seek from
// far away.) The fastest of a few trials of each is taken, so that a moment of the host's own
// slowness does not decide.
void MeasureCache(CDDrive& drive, FrameRange audio, DriveAnalysis& analysis) {
  Timer timer(drive);
  const std::int32_t length = audio.end - audio.start;
  if (length < static_cast<std::int32_t>(3 * kProbeFrames)) {
    analysis.cacheHow = "not measured: the disc is too short";
    return;
  }
  const std::int32_t at = audio.start + std::min<std::int32_t>(length / 4, 1500);
  const std::int32_t away = CacheFlushFrame(at, at + static_cast<std::int32_t>(kProbeFrames), audio.end);
  const auto probe = static_cast<std::int32_t>(kProbeFrames);
  double fromDisc = 1e9;
  double again = 1e9;
  for (int trial = 0; trial < kTrials; ++trial) {
    const bool read = timer.Read(away, 1) >= 0 && timer.Read(at, kProbeFrames) >= 0;
    const double next = read ? timer.Read(at + probe, kProbeFrames) : -1.0;
    const bool back = timer.Read(away, 1) >= 0 && timer.Read(at, kProbeFrames) >= 0;
    const double second = back ? timer.Read(at, kProbeFrames) : -1.0;
    if (next < 0 || second < 0) {
      analysis.cacheHow = "not measured: the drive failed a read";
      return;
    }
    fromDisc = std::min(fromDisc, next);
    again = std::min(again, second);
  }
  if (fromDisc < kMeasurableSeconds) {
    analysis.cacheHow = "not measured: the drive read " + std::to_string(kProbeFrames) + " frames from the disc in " +
                        Millis(fromDisc) + ", too quick to tell a cache by";
    return;
  }
  const std::string figures = std::to_string(kProbeFrames) + " frames read from the disc in " + Millis(fromDisc) +
                              ", frames just read again in " + Millis(again);
  if (again * 2 >= fromDisc) {
    analysis.traits.cache = DriveTraits::Cache::None;
    analysis.cacheHow = figures;
    return;
  }
  analysis.traits.cache = DriveTraits::Cache::Keeps;

  // How far it reads ahead: one frame read from the disc, time for the read-ahead to run its
  // course, then the frames after it in chunks until one has to come from the disc. A moment of
  // the host's own slowness can only make a chunk look read from the disc, never the other way,
  // so the farther of two soundings counts.
  std::int32_t held = 0;
  std::int32_t waitFor = kCommonCacheFrames;
  for (int sounding = 0; sounding < 2; ++sounding) {
    if (timer.Read(away, 1) < 0 || timer.Read(at, 1) < 0) return;
    const double next = timer.Read(at + 1, kProbeFrames);
    if (next < 0) return;
    // Frames the read-ahead had not reached were waited for: their time is the reading rate.
    const double perFrame = std::max(next, fromDisc / 4) / kProbeFrames;
    // Long enough for the read-ahead of a common cache; a larger one shows as a first sounding
    // that reached about as far as that, and the second then waits for the largest.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(kLongestWait, perFrame * waitFor)));
    const double slow = perFrame * kChunkFrames / 2;
    const auto chunkFrames = static_cast<std::int32_t>(kChunkFrames);
    std::int32_t reached = 1 + static_cast<std::int32_t>(kProbeFrames);
    while (reached + 2 * chunkFrames <= kMostCacheFrames && at + reached + 2 * chunkFrames <= audio.end) {
      const double chunk = timer.Read(at + reached, kChunkFrames);
      if (chunk < 0) break;
      if (chunk > slow) {
        // A chunk read from the disc sets the drive reading ahead from its end, so the next one,
        // asked for at once, waits for the disc too; one from the cache that the host was slow
        // to see is followed by one that comes at once.
        const double after = timer.Read(at + reached + chunkFrames, kChunkFrames);
        if (after < 0 || after > slow) break;
        reached += chunkFrames;
      }
      reached += chunkFrames;
    }
    held = std::max(held, reached);
    if (reached + 2 * chunkFrames >= waitFor) waitFor = kMostCacheFrames;
  }
  analysis.traits.cacheFrames = held;
  analysis.cacheHow = figures + "; then " + std::to_string(held) + " frames after the first came from what it kept";
}

void ProbeEdges(CDDrive& drive, FrameRange audio, std::optional<std::int32_t> offset, DriveAnalysis& analysis) {
  if (!offset || *offset == 0) {
    analysis.edgesHow = offset ? "not asked: with an offset of 0 no read of the disc's audio reaches past its edges"
                               : "not asked: the drive's offset is not known (pelorin offset find)";
    return;
  }
  // A drive that delivers early (a positive correction) reaches into the lead-in at frame 0, one
  // that delivers late into the lead-out at the last frame.
  const bool overreads = DriveOverreads(drive, *offset, audio);
  const DriveTraits::Edge edge = overreads ? DriveTraits::Edge::Overreads : DriveTraits::Edge::Refuses;
  const bool leadIn = *offset > 0;
  (leadIn ? analysis.traits.leadIn : analysis.traits.leadOut) = edge;
  analysis.edgesHow = std::string(overreads ? "read" : "refused a read") + " into the " +
                      (leadIn ? "lead-in" : "lead-out") + " at the offset of " + std::to_string(*offset) +
                      "; the " + (leadIn ? "lead-out" : "lead-in") + " is not reached at that offset";
}

// Where reads of the same frames disagree, the samples a read got wrong are those that differ
// from what the other reads agree on; accurate pointers flag every one of those and nothing else.
void JudgeC2(CDDrive& drive, FrameRange audio, DriveAnalysis& analysis) {
  if (!drive.GetDriveCapability(SupportsC2Pointers)) {
    analysis.traits.c2 = DriveTraits::C2::Absent;
    analysis.c2How = "the drive has no C2 pointers";
    return;
  }
  constexpr int kSpots = 6;
  constexpr int kReads = 3;
  constexpr std::uint32_t kSpotFrames = 20;
  const std::int32_t length = audio.end - audio.start;
  if (length < static_cast<std::int32_t>(kSpotFrames)) {
    analysis.c2How = "not judged: the disc is too short";
    return;
  }
  const std::size_t stride = kFrameBytes + kC2PointerBytes;
  std::uint64_t wrongFlagged = 0;
  std::uint64_t wrongMissed = 0;
  std::uint64_t rightFlagged = 0;
  std::vector<std::vector<std::uint8_t>> reads(kReads, std::vector<std::uint8_t>(kSpotFrames * stride));
  Timer away(drive);
  for (int spot = 0; spot < kSpots; ++spot) {
    const std::int32_t first =
        audio.start + static_cast<std::int32_t>(std::int64_t{length - static_cast<std::int32_t>(kSpotFrames)} * spot / (kSpots - 1));
    bool read = true;
    for (auto& buffer : reads) {
      // Each read from the disc, not from what the one before left in a cache, whatever the
      // measurement of the cache said: a read the cache answers agrees and proves nothing.
      away.Read(CacheFlushFrame(first, first + static_cast<std::int32_t>(kSpotFrames), audio.end), 1);
      read = read && drive.ReadFramesWithC2(first, kSpotFrames, buffer.data(), static_cast<std::uint32_t>(buffer.size())) ==
                         cdNoError;
    }
    if (!read) continue;
    for (std::size_t frame = 0; frame < kSpotFrames; ++frame) {
      for (std::size_t sample = 0; sample < kSamplesPerFrame; ++sample) {
        const std::size_t at = frame * stride + sample * 4;
        const auto same = [&](int a, int b) { return std::memcmp(&reads[a][at], &reads[b][at], 4) == 0; };
        // The value two reads agree on; none when all three differ.
        int agreed = same(0, 1) || same(0, 2) ? 0 : same(1, 2) ? 1 : -1;
        if (agreed < 0) continue;
        for (int r = 0; r < kReads; ++r) {
          const std::uint8_t* pointers = &reads[r][frame * stride + kFrameBytes];
          const std::size_t byte = sample * 4;
          bool flagged = false;
          for (std::size_t b = byte; b < byte + 4; ++b) flagged = flagged || (pointers[b / 8] & (0x80u >> (b % 8))) != 0;
          const bool wrong = !same(r, agreed);
          wrongFlagged += wrong && flagged ? 1 : 0;
          wrongMissed += wrong && !flagged ? 1 : 0;
          rightFlagged += !wrong && flagged ? 1 : 0;
        }
      }
    }
  }
  const std::string counts = std::to_string(wrongFlagged + wrongMissed) + " sample(s) read wrong, " +
                             std::to_string(wrongFlagged) + " of them flagged, and " + std::to_string(rightFlagged) +
                             " sample(s) read right flagged";
  if (wrongFlagged + wrongMissed == 0) {
    analysis.c2How = "not judged: every read of " + std::to_string(kSpots) + " places agreed (no damage there to judge by); " +
                     std::to_string(rightFlagged) + " sample(s) flagged";
    if (rightFlagged > 0) analysis.traits.c2 = DriveTraits::C2::Wrong;
    return;
  }
  analysis.traits.c2 = wrongMissed == 0 && rightFlagged == 0 ? DriveTraits::C2::Accurate : DriveTraits::C2::Wrong;
  analysis.c2How = counts;
}

}  // namespace

DriveAnalysis AnalyzeDrive(CDDrive& drive, FrameRange audio, std::optional<std::int32_t> offset) {
  DriveAnalysis analysis;
  if (!drive.PrepareAudioRead()) {
    analysis.cacheHow = analysis.edgesHow = analysis.c2How = "not asked: the drive has no audio read that works";
    return analysis;
  }
  MeasureCache(drive, audio, analysis);
  ProbeEdges(drive, audio, offset, analysis);
  JudgeC2(drive, audio, analysis);
  return analysis;
}

}  // namespace pelorin::ripper
