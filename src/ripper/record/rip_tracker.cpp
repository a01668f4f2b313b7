/*
 * Sorts the run's events into one record per file. FileStart opens a record, Status adds to the
 * last one while it is open, and FileEnd closes it. The inFile_ flag decides where a status goes:
 * to the open file, or to the few cases that count between files.
 */
#include "ripper/record/rip_tracker.h"

#include "engine/extraction_types.h"

namespace pelorin::ripper {
namespace {

// Beyond the limit the position is dropped, while the caller's count goes on: 20 failures leave 8
// positions and a count of 20.
void Record(std::vector<std::int32_t>& frames, std::int32_t frame) {
  if (frames.size() < kRecordedPositions) frames.push_back(frame);
}

}  // namespace

bool FileProgress::Complete() const {
  // Read failures and retries do not count against the file, since a block that failed once may
  // have been read on a later attempt.
  return ended && !failure && reached >= end && failedBlocks == 0 && jitterErrors == 0;
}

void RipTracker::FileStart(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t queueId) {
  FileProgress progress;
  progress.file = file;
  progress.start = start;
  progress.end = end;
  progress.queueId = queueId;
  progress.reached = start;
  files_.push_back(std::move(progress));
  inFile_ = true;
}

void RipTracker::FileEnd() {
  if (inFile_) files_.back().ended = true;
  inFile_ = false;
}

// The pointer leads into files_, so the next FileStart may invalidate it.
const FileProgress* RipTracker::Current() const { return inFile_ ? &files_.back() : nullptr; }

void RipTracker::Status(std::int32_t status, std::int32_t frame) {
  if (!inFile_) {
    // Cancelled follows the end of the file it stopped, so it belongs to that file.
    if (status == Cancelled && !files_.empty()) {
      // An earlier failure stays, as it came first; the cancellation is noted only where there was
      // none.
      files_.back().failure = files_.back().failure.value_or(status);
    } else if (status == BufferInitError || status == InitDriveError) {
      runFailure_ = status;
    }
    return;
  }
  FileProgress& file = files_.back();
  switch (status) {
    case JitterDetected: ++file.jitterDetected; break;
    case JitterCorrected:
      ++file.jitterCorrected;
      Record(file.jitterCorrectedFrames, frame);
      break;
    case JitterError:
      ++file.jitterErrors;
      Record(file.jitterErrorFrames, frame);
      break;
    case ReadFailed:
      ++file.readFailures;
      Record(file.readFailureFrames, frame);
      break;
    case RetryRead: ++file.retries; break;
    case RetryFailed:
      ++file.failedBlocks;
      Record(file.failedBlockFrames, frame);
      break;
    case ReadingData: file.reached = frame; break;
    case FileAborted:
    case FileCreateError:
    case FileWriteError:
    case FileCloseError:
    case kRetryLimitExceeded:
      // Later statuses are often consequences of the first, so the first is kept.
      if (!file.failure) file.failure = status;
      break;
    default: break;
  }
}

}  // namespace pelorin::ripper
