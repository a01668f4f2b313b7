// Follows a run through the control's events and keeps, per output file, what happened to it.
// Events arrive in the engine's order: a file's statuses come between its start and its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelorin::ripper {

// A damaged disc can fail thousands of blocks; the log needs where the trouble starts, not all
// of it, so each kind keeps this many positions and the counts say how many there were.
inline constexpr std::size_t kRecordedPositions = 8;

struct FileProgress {
  std::string file;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t queueId = 0;
  std::int32_t reached = 0;  // where the next read would start: end once the file is read whole
  int jitterDetected = 0;
  int jitterCorrected = 0;
  int jitterErrors = 0;
  int readFailures = 0;
  int retries = 0;
  int failedBlocks = 0;      // blocks that failed every attempt
  // The first frame of the block that each of the first kRecordedPositions failures of its kind
  // was reported for, in the order they came.
  std::vector<std::int32_t> jitterCorrectedFrames;  // where the drive slipped and the overlap joined it
  std::vector<std::int32_t> jitterErrorFrames;
  std::vector<std::int32_t> readFailureFrames;
  std::vector<std::int32_t> failedBlockFrames;
  bool ended = false;
  // The first status that cost the file data or ended it early (FileCreateError, FileAborted,
  // FileCloseError, Cancelled ...); nothing for a file that went as it should.
  std::optional<std::int32_t> failure;

  // Every frame of the range was written, no block was given up and every jitter was
  // corrected: the file holds the disc's audio.
  bool Complete() const;
};

class RipTracker {
 public:
  void Status(std::int32_t status, std::int32_t frame);
  void FileStart(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t queueId);
  void FileEnd();

  // A status that ended the run before any file (BufferInitError, InitDriveError).
  std::optional<std::int32_t> RunFailure() const { return runFailure_; }
  const std::vector<FileProgress>& Files() const { return files_; }
  // The file being extracted, if any.
  const FileProgress* Current() const;

 private:
  bool inFile_ = false;
  std::optional<std::int32_t> runFailure_;
  std::vector<FileProgress> files_;
};

}  // namespace pelorin::ripper
