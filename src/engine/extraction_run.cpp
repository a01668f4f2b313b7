// The body of a run: its beginning, one output file per queue entry, and its end.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "drive/cd_drive.h"
#include "engine/audio_sink.h"
#include "engine/extraction_notifier.h"
#include "engine/extraction_worker.h"
#include "engine/held_open_device.h"
#include "engine/overlap_search.h"
#include "engine/run_settings.h"
#include "platform/message_window.h"

namespace pelorin {
namespace {

constexpr std::uint32_t kReadyPollLimit = 1000;
constexpr std::int16_t kSingleSpeed = 1;

std::unique_ptr<std::uint8_t[]> AllocateBlockBuffer(std::int32_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
}

}  // namespace

struct ExtractionWorker::FileState {
  std::int32_t frame = 0;          // where the next block's read starts
  std::uint32_t remaining = 0;     // frames of the range not yet passed
  std::uint32_t failures = 0;      // retried attempts in this file
  bool firstBlock = true;
  bool retried = false;            // this block had a failed attempt that was retried
};

void ExtractionWorker::Run(const RunSettings& run) {
  runThread_.store(platform::CurrentThreadId());
  ExtractionNotifier notifier(*run.window, run.synchronous);
  {
    platform::LockGuard hold(queueLock_);
    notifier.ExtractionStart();
    // Declared in this order so that leaving the scope closes the device, then frees the
    // buffers, then releases the queue.
    const auto current = AllocateBlockBuffer(run.bufferBytes);
    const auto previous = current ? AllocateBlockBuffer(run.bufferBytes) : nullptr;
    if (!current || !previous) {
      notifier.Status(BufferInitError, 0);
    } else {
      run.drive->WaitUntilReady(kReadyPollLimit);
      if (!run.drive->PrepareAudioRead()) {
        notifier.Status(InitDriveError, 0);
      } else {
        HeldOpenDevice device(*run.drive);
        RunEntries(run, notifier, current.get(), previous.get());
      }
    }
  }
  notifier.ExtractionEnd();
  runThread_.store(0);
  // The last touch of the worker: a Cancel that returns leaves nothing of the run behind.
  done_.Set();
}

void ExtractionWorker::RunEntries(const RunSettings& run, ExtractionNotifier& notifier, std::uint8_t* current,
                                  std::uint8_t* previous) {
  // The count is read afresh for every entry: a handler of a run in place may add or clear.
  for (std::size_t j = 0; j < queue_.size(); ++j) {
    const ExtractionQueueEntry entry = queue_[j];
    notifier.FileStart(entry);
    FileState file;
    file.frame = entry.StartFrame;
    if (!run.sink->CreateFile(entry.FileName)) {
      notifier.Status(FileCreateError, 0);
      notifier.FileEnd(entry);
      continue;
    }
    const FileOutcome outcome = ExtractFile(run, notifier, entry, file, current, previous);
    notifier.Status(ReadingData, file.frame);
    if (!run.sink->CloseFile()) notifier.Status(FileCloseError, 0);
    notifier.FileEnd(entry);
    if (outcome == FileOutcome::Cancelled) {
      notifier.Status(Cancelled, file.frame);
      return;
    }
  }
}

ExtractionWorker::FileOutcome ExtractionWorker::ExtractFile(const RunSettings& run, ExtractionNotifier& notifier,
                                                            const ExtractionQueueEntry& entry, FileState& file,
                                                            std::uint8_t* current, std::uint8_t* previous) {
  const auto overlapFrames = static_cast<std::uint32_t>(run.overlapFrames);
  const std::int32_t overlapBytes = run.overlapFrames * kFrameBytes;
  const std::size_t bufferBytes = static_cast<std::size_t>(run.bufferBytes);
  auto frames = static_cast<std::uint32_t>(run.framesPerRead);
  file.remaining = entry.FrameCount();
  while (file.remaining != 0) {
    std::memset(current, 0, bufferBytes);
    if (file.remaining < frames) {
      frames = file.remaining;
      if (frames <= overlapFrames) {
        // The tail of the block before already held these frames.
        file.frame += static_cast<std::int32_t>(frames);
        file.remaining = 0;
        break;
      }
    }
    const auto count = static_cast<std::int32_t>(frames);
    const std::int32_t bytes = count * kFrameBytes;
    if (!ReadBlock(run, notifier, file, count, current)) {
      notifier.Status(kRetryLimitExceeded, file.frame);
      notifier.Status(FileAborted, file.frame);
      return FileOutcome::Aborted;
    }

    // A file's first block is written whole; its overlap is what the next block re-reads.
    std::int32_t advance = count - run.overlapFrames;
    std::int32_t writeBytes = bytes;
    if (!file.firstBlock) {
      const std::int32_t offset = FindOverlapOffset(run, notifier, previous, current, bytes, file.retried, file.frame);
      const std::int32_t newBytes = bytes - overlapBytes - offset;
      advance = newBytes > kFrameBytes ? newBytes / kFrameBytes : 1;
      writeBytes = advance * kFrameBytes;
    }
    file.firstBlock = false;
    // The previous-block buffer always ends with the last byte written, holding the whole
    // block as read in front of it, so that the next overlap is compared with what the drive
    // delivered and never with bytes left over from an older block. Without an overlap
    // nothing is ever compared, and a rip need not pay for the copy.
    if (run.overlapFrames > 0) {
      std::memcpy(previous + (bufferBytes - static_cast<std::size_t>(bytes)), current, static_cast<std::size_t>(bytes));
    }

    if (!run.sink->WriteData(current + (bytes - writeBytes), writeBytes)) {
      notifier.Status(FileWriteError, file.frame);
      notifier.Status(FileAborted, file.frame);
      return FileOutcome::Aborted;
    }
    file.frame += advance;
    file.remaining -= static_cast<std::uint32_t>(advance);
    if (cancel_.IsSet()) return FileOutcome::Cancelled;
    notifier.Status(ReadingData, file.frame);
  }
  return FileOutcome::Complete;
}

bool ExtractionWorker::ReadBlock(const RunSettings& run, ExtractionNotifier& notifier, FileState& file,
                                 std::int32_t frames, std::uint8_t* current) {
  // A value below 1 would make no attempt and pass the zeroed buffer off as audio.
  const std::int32_t attempts = std::max<std::int32_t>(ReadRetries(), 1);
  const auto bytes = static_cast<std::uint32_t>(frames * kFrameBytes);
  file.retried = false;
  for (std::int32_t k = 0; k < attempts; ++k) {
    if (run.drive->ReadFrames(file.frame, static_cast<std::uint32_t>(frames), current, bytes) == cdNoError) return true;
    if (k == attempts - 1) break;
    // A file's first block retries quietly: no report, no count, no slower speed.
    if (file.firstBlock) continue;
    ++file.failures;
    file.retried = true;
    notifier.Status(ReadFailed, file.frame);
    run.drive->SetReadSpeed(kSingleSpeed);
    notifier.Status(SpeedAdjusted, file.frame);
    notifier.Status(RetryRead, file.frame);
  }
  notifier.Status(RetryFailed, file.frame);
  // Within the limit, the block goes on with whatever the last attempt left in the buffer.
  return file.failures <= kFailureLimit;
}

std::int32_t ExtractionWorker::FindOverlapOffset(const RunSettings& run, ExtractionNotifier& notifier,
                                                 const std::uint8_t* previous, const std::uint8_t* current,
                                                 std::int32_t currentBytes, bool retried, std::int32_t frame) {
  const std::int32_t mode = JitterMode();
  if (mode == None || (mode == OnError && !retried)) return 0;
  const OverlapMatch match =
      SearchOverlap({previous, static_cast<std::size_t>(run.bufferBytes)},
                    {current, static_cast<std::size_t>(currentBytes)}, run.overlapFrames);
  if (match.finding == JitterFinding::NoJitter) return 0;
  notifier.Status(JitterDetected, frame);
  notifier.Status(match.finding == JitterFinding::Corrected ? JitterCorrected : JitterError, frame);
  return match.offset;
}

}  // namespace pelorin
