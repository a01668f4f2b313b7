// One block: its read attempts, the comparison of its overlap, and the re-reads that settle
// where its data lies.
#include <algorithm>
#include <cstring>
#include <span>

#include "drive/cd_drive.h"
#include "engine/extraction_blocks.h"
#include "engine/extraction_notifier.h"
#include "engine/extraction_worker.h"
#include "engine/overlap_search.h"
#include "engine/run_settings.h"

namespace pelorin {
namespace {

bool HoldsAudio(const std::uint8_t* block, std::uint32_t bytes) {
  return std::any_of(block, block + bytes, [](std::uint8_t b) { return b != 0; });
}

// Reports JitterDetected once for a block, and its verdict after it.
class JitterReport {
 public:
  JitterReport(ExtractionNotifier& notifier, std::int32_t frame) : notifier_(notifier), frame_(frame) {}

  void Detected() {
    if (detected_) return;
    detected_ = true;
    notifier_.Status(JitterDetected, frame_);
  }
  // A block placed without a doubt; corrected if anything was detected on the way.
  void Placed() {
    if (detected_) notifier_.Status(JitterCorrected, frame_);
  }
  void Unplaced() {
    Detected();
    notifier_.Status(JitterError, frame_);
  }
  bool WasDetected() const { return detected_; }

 private:
  ExtractionNotifier& notifier_;
  std::int32_t frame_;
  bool detected_ = false;
};

// Gives the drive back the speed the run wants once the block that slowed it is over, however
// the block ends, when the run asked for that.
class SpeedAfterBlock {
 public:
  SpeedAfterBlock(CDDrive& drive, ExtractionNotifier& notifier, std::int32_t frame, std::int32_t speed)
      : drive_(drive), notifier_(notifier), frame_(frame), speed_(speed) {}
  SpeedAfterBlock(const SpeedAfterBlock&) = delete;
  SpeedAfterBlock& operator=(const SpeedAfterBlock&) = delete;
  ~SpeedAfterBlock() {
    if (!slowed_ || speed_ == ExtractionWorker::kKeepSingleSpeed) return;
    drive_.SetReadSpeed(static_cast<std::int16_t>(speed_));
    notifier_.Status(SpeedAdjusted, frame_);
  }

  void Slowed() { slowed_ = true; }

 private:
  CDDrive& drive_;
  ExtractionNotifier& notifier_;
  std::int32_t frame_;
  std::int32_t speed_;
  bool slowed_ = false;
};

}  // namespace

bool ExtractionWorker::ComparesBlock(const FileState& file, bool retried) const {
  if (!file.reference) return false;
  const std::int32_t mode = JitterMode();
  return mode != None && (mode != OnError || retried);
}

ExtractionWorker::PlacedBlock ExtractionWorker::ReadBlock(const RunSettings& run, ExtractionNotifier& notifier,
                                                          FileState& file, BlockBuffers& buffers) {
  const OutputCursor& cursor = file.cursor;
  const std::int32_t frame = cursor.NextFrame();
  std::uint32_t frames = cursor.NextFrames();
  std::uint32_t bytes = frames * static_cast<std::uint32_t>(kFrameBytes);
  const bool firstBlock = !cursor.Started();
  const OverlapGeometry geometry{cursor.LagBytes(), cursor.ExpectedLateBytes(), run.overlapFrames * kFrameBytes};
  JitterReport jitter(notifier, frame);
  // A value below 1 would make no attempt and pass the zeroed buffer off as audio.
  const std::int32_t attempts = std::max<std::int32_t>(ReadRetries(), 1);
  bool retried = false;
  bool haveEarlier = false;  // buffers.earlier holds a read of this block that could not be placed
  std::int32_t failedHere = 0;
  SpeedAfterBlock speed(*run.drive, notifier, frame, std::clamp<std::int32_t>(SpeedAfterRetries(), -1, 0x7FFF));
  const auto placed = [&jitter](PlacedBlock block) {
    block.slipped = jitter.WasDetected();
    return block;
  };

  for (std::int32_t k = 0; k < attempts; ++k) {
    std::memset(buffers.read, 0, bytes);
    if (run.drive->ReadFrames(frame, frames, buffers.read, bytes) != cdNoError) {
      // Frames past the range, asked for because the drive delivered early, may lie past
      // the lead-out, which the drive refuses: that is no failure of the range's frames.
      if (frames > cursor.FramesToRangeEnd()) {
        frames = cursor.FramesToRangeEnd();
        bytes = frames * static_cast<std::uint32_t>(kFrameBytes);
        haveEarlier = false;
        --k;
        continue;
      }
      if (k == attempts - 1) break;
      // A file's first block retries quietly: no report, no count, no slower speed.
      if (firstBlock) continue;
      ++file.failures;
      retried = true;
      notifier.Status(ReadFailed, frame);
      // A drive often reads at its own speed what it failed once; slowing it costs every frame
      // read until the speed is back, so it waits for the failures a run allows at speed.
      if (++failedHere > FastRetries()) {
        run.drive->SetReadSpeed(std::max<std::int16_t>(RetrySpeed(), kSingleSpeed));
        speed.Slowed();
        notifier.Status(SpeedAdjusted, frame);
      }
      notifier.Status(RetryRead, frame);
      continue;
    }
    if (!ComparesBlock(file, retried)) return placed({buffers.read, bytes, 0, false, true, false});

    const OverlapMatch match = SearchOverlap({buffers.previous, file.referenceBytes},
                                             {buffers.read, bytes}, geometry);
    switch (match.finding) {
      case JitterFinding::Uncompared:
      case JitterFinding::Aligned:
        jitter.Placed();
        return placed({buffers.read, bytes, 0, true, true, false});
      case JitterFinding::Shifted:
        jitter.Detected();
        // Joined where it fits, so that nothing is lost or doubled at the junction.
        if (file.placedOnTrust) {
          jitter.Unplaced();
        } else {
          jitter.Placed();
        }
        return placed({buffers.read, bytes, match.lateBytes, true, true, false});
      case JitterFinding::Ambiguous: {
        // Silence or a repeating pattern fits in several places, and no comparison can choose
        // between them. The drive's own addressing decides, but only where it has not been
        // seen to slip. Zeros are zeros wherever they lie; audio must come twice the same,
        // unless retries are off and the one read is all a block ever gets.
        const bool driveTrusted = match.expectedFits && geometry.expectedLateBytes == 0;
        const bool audio = HoldsAudio(buffers.read, bytes);
        const bool onlyRead = attempts == 1;
        if (driveTrusted && (!audio || onlyRead ||
                             (haveEarlier && std::memcmp(buffers.read, buffers.earlier, bytes) == 0))) {
          jitter.Placed();
          file.placedOnTrust = file.placedOnTrust || audio;
          return placed({buffers.read, bytes, 0, true, true, false});
        }
        if (!driveTrusted || haveEarlier) jitter.Detected();
        break;
      }
      case JitterFinding::NotFound:
        jitter.Detected();
        break;
    }
    std::swap(buffers.read, buffers.earlier);
    haveEarlier = true;
  }

  if (haveEarlier) {
    // Read, but nowhere to be placed for sure: written as if the drive had been right, and
    // never taken as the measure of the next block.
    jitter.Unplaced();
    return placed({buffers.earlier, bytes, 0, false, false, false});
  }
  notifier.Status(RetryFailed, frame);
  // Within the limit, the block goes on with whatever the last attempt left in the buffer.
  return placed({buffers.read, bytes, 0, false, false, file.failures > kFailureLimit});
}

}  // namespace pelorin
