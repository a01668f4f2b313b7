// The body of a run: its beginning, one output file per queue entry, and its end.
#include <memory>
#include <new>

#include "drive/cd_drive.h"
#include "engine/audio_sink.h"
#include "engine/extraction_blocks.h"
#include "engine/extraction_notifier.h"
#include "engine/extraction_worker.h"
#include "engine/held_open_device.h"
#include "engine/run_settings.h"
#include "platform/message_window.h"

namespace pelorin {
namespace {

constexpr std::uint32_t kReadyPollLimit = 1000;

std::unique_ptr<std::uint8_t[]> AllocateBlockBuffer(std::int32_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
}

}  // namespace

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
    const auto earlier = previous ? AllocateBlockBuffer(run.bufferBytes) : nullptr;
    if (!current || !previous || !earlier) {
      notifier.Status(BufferInitError, 0);
    } else {
      run.drive->WaitUntilReady(kReadyPollLimit);
      if (!run.drive->PrepareAudioRead()) {
        notifier.Status(InitDriveError, 0);
      } else {
        HeldOpenDevice device(*run.drive);
        BlockBuffers buffers{current.get(), previous.get(), earlier.get()};
        RunEntries(run, notifier, buffers);
      }
    }
  }
  notifier.ExtractionEnd();
  runThread_.store(0);
  // The last touch of the worker: a Cancel that returns leaves nothing of the run behind.
  done_.Set();
}

void ExtractionWorker::RunEntries(const RunSettings& run, ExtractionNotifier& notifier, BlockBuffers& buffers) {
  OverlapTrust trust{.trustAfter = run.overlapFrames > 0 ? run.overlapTrustFrames : 0};
  // The count is read afresh for every entry: a handler of a run in place may add or clear.
  for (std::size_t j = 0; j < queue_.size(); ++j) {
    const ExtractionQueueEntry entry = queue_[j];
    notifier.FileStart(entry);
    FileState file(entry, trust.dropped ? 0 : run.overlapFrames, run.framesPerRead);
    if (!run.sink->CreateFile(entry.FileName)) {
      notifier.Status(FileCreateError, 0);
      notifier.FileEnd(entry);
      continue;
    }
    const FileOutcome outcome = ExtractFile(run, notifier, file, buffers, trust);
    notifier.Status(ReadingData, file.cursor.ProgressFrame());
    if (!run.sink->CloseFile()) notifier.Status(FileCloseError, 0);
    notifier.FileEnd(entry);
    if (outcome == FileOutcome::Cancelled) {
      notifier.Status(Cancelled, file.cursor.ProgressFrame());
      return;
    }
  }
}

ExtractionWorker::FileOutcome ExtractionWorker::ExtractFile(const RunSettings& run, ExtractionNotifier& notifier,
                                                            FileState& file, BlockBuffers& buffers, OverlapTrust& trust) {
  OutputCursor& cursor = file.cursor;
  while (!cursor.Done()) {
    const std::int32_t frame = cursor.NextFrame();
    const PlacedBlock block = ReadBlock(run, notifier, file, buffers);
    if (block.giveUp) {
      notifier.Status(kRetryLimitExceeded, frame);
      notifier.Status(FileAborted, frame);
      return FileOutcome::Aborted;
    }
    const OutputCursor::Piece piece = cursor.Continuation(block.lateBytes, block.bytes);
    if (piece.length > 0 && !run.sink->WriteData(block.data + piece.offset, static_cast<std::int32_t>(piece.length))) {
      notifier.Status(FileWriteError, frame);
      notifier.Status(FileAborted, frame);
      return FileOutcome::Aborted;
    }
    cursor.Advance(piece, block.lateBytes, block.measured);
    // The block that measures the next must end where the output now ends; a block that added
    // nothing leaves the one before in that place. Without an overlap nothing is ever
    // compared, and a rip need not keep what it read.
    if (piece.length > 0 && trust.Drops(block, piece.length / static_cast<std::uint32_t>(kFrameBytes))) {
      cursor.DropOverlap();
      overlapDropped_.store(true);
    }
    if (piece.length > 0) {
      file.reference = block.trusted && cursor.OverlapFrames() > 0;
      if (file.reference) {
        buffers.KeepAsPrevious(block.data);
        file.referenceBytes = block.bytes;
      }
    }
    if (cancel_.IsSet()) return FileOutcome::Cancelled;
    notifier.Status(ReadingData, cursor.NextFrame());
  }
  return FileOutcome::Complete;
}

}  // namespace pelorin
