// The engine's worker: owns the queue and the tuning values, and turns every queue entry into
// one output file, on a thread of its own or in place on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/extraction_queue_entry.h"
#include "engine/extraction_types.h"
#include "platform/sync.h"

namespace pelorin {

class AudioSink;
class CDDrive;
class ExtractionNotifier;
struct RunSettings;
namespace platform {
class MessageWindow;
}

class ExtractionWorker {
 public:
  static constexpr std::int32_t kDefaultBlocks = 27;
  static constexpr std::int16_t kDefaultReadRetries = 3;
  // Retried attempts per file above which a block whose attempts all failed gives the file up.
  static constexpr std::uint32_t kFailureLimit = 5;

  ExtractionWorker();
  // Cancels and waits for a threaded run, so that nothing of it outlives the worker.
  ~ExtractionWorker();
  ExtractionWorker(const ExtractionWorker&) = delete;
  ExtractionWorker& operator=(const ExtractionWorker&) = delete;

  // Both wait while a threaded run holds the queue; from a handler of a run in place they
  // take effect at once.
  void AddEntry(std::int32_t startFrame, std::int32_t endFrame, const std::string& fileName, std::int32_t queueId);
  void ClearEntries();

  // The tuning values are stored unchecked, as the properties deliver them. A run takes what
  // its arithmetic depends on when it starts (see Start) and reads ReadRetries and JitterMode
  // afresh for every block.
  std::int32_t Blocks() const { return blocks_.load(); }
  void SetBlocks(std::int32_t frames) { blocks_.store(frames); }
  std::int16_t ReadRetries() const { return readRetries_.load(); }
  void SetReadRetries(std::int16_t attempts) { readRetries_.store(attempts); }
  std::int16_t JitterOverLap() const { return jitterOverLap_.load(); }
  void SetJitterOverLap(std::int16_t frames) { jitterOverLap_.store(frames); }
  std::int32_t JitterMode() const { return jitterMode_.load(); }
  void SetJitterMode(std::int32_t mode) { jitterMode_.store(mode); }
  // The speed a run asks for again once a block whose failed attempts slowed the drive to 1x
  // is over (0: the drive's highest). Off (kKeepSingleSpeed) unless set: the control's hosts
  // expect the drive to stay at 1x from a file's first retry on. Read afresh for every block.
  static constexpr std::int32_t kKeepSingleSpeed = -1;
  std::int32_t SpeedAfterRetries() const { return speedAfterRetries_.load(); }
  void SetSpeedAfterRetries(std::int32_t multiplier) { speedAfterRetries_.store(multiplier); }
  // The speed a failed read slows the drive to for the retries of its block: 1x unless set.
  static constexpr std::int16_t kSingleSpeed = 1;
  std::int16_t RetrySpeed() const { return retrySpeed_.load(); }
  void SetRetrySpeed(std::int16_t multiplier) { retrySpeed_.store(multiplier); }
  // Failed attempts of one block retried at the speed the drive had before it is slowed: 0
  // unless set, so the control's hosts see the first retry at the retry speed.
  std::int16_t FastRetries() const { return fastRetries_.load(); }
  void SetFastRetries(std::int16_t attempts) { fastRetries_.store(attempts); }
  // Frames a run compares with the overlap, none of them found slipped, after which it reads
  // on without the overlap: a step back before each block is a seek on a drive with no cache.
  // 0 (never) unless set, so the control's hosts get the overlap on every block. Taken when a
  // run starts; OverlapDropped says whether the last run that ended read any block without it.
  static constexpr std::int32_t kOverlapAlways = 0;
  std::int32_t OverlapTrustFrames() const { return overlapTrustFrames_.load(); }
  void SetOverlapTrustFrames(std::int32_t frames) { overlapTrustFrames_.store(frames); }
  bool OverlapDropped() const { return overlapDropped_.load(); }
  bool Synchronous() const { return synchronous_.load(); }
  void SetSynchronous(bool inPlace) { synchronous_.store(inPlace); }
  // None of the three is owned; each must outlive every run that Start begins. False, with
  // nothing changed, when any is missing.
  bool Setup(CDDrive* drive, platform::MessageWindow* window, AudioSink* sink);

  // False for an empty queue, before a successful Setup, with Blocks below 1 or too large
  // for its buffers to be sized in 32 bits, when called from the thread of a run in progress
  // (a handler of a run in place), and when no thread can be made for a threaded run.
  // Otherwise the run takes a snapshot of the drive, window, sink, synchronous flag, frames
  // per read (Blocks, at most what the buffer size of Setup holds) and overlap (JitterOverLap
  // kept within 0 .. frames per read - 1), so that nothing changed during the run reaches its
  // arithmetic. A run in progress on another thread is waited for first. A run in place
  // returns when it has ended.
  bool Start();

  // Asks the run to stop after its current block. Waits until no run is in progress, except
  // on the thread that executes the run (a run in place, or a sink or handler called from the
  // run's own thread), where waiting could never end.
  void Cancel();

 private:
  enum class FileOutcome { Complete, Aborted, Cancelled };
  struct FileState;
  struct BlockBuffers;
  struct PlacedBlock;
  struct OverlapTrust;

  void Run(const RunSettings& run);
  void RunEntries(const RunSettings& run, ExtractionNotifier& notifier, BlockBuffers& buffers);
  FileOutcome ExtractFile(const RunSettings& run, ExtractionNotifier& notifier, FileState& file,
                          BlockBuffers& buffers, OverlapTrust& trust);
  // Reads the cursor's next block, re-reading it while its overlap cannot place it, and says
  // where its data lies and which buffer holds it.
  PlacedBlock ReadBlock(const RunSettings& run, ExtractionNotifier& notifier, FileState& file,
                        BlockBuffers& buffers);
  bool ComparesBlock(const FileState& file, bool retried) const;

  ExtractionQueue queue_;
  platform::RecursiveLock queueLock_;
  platform::ManualResetEvent done_{true};
  platform::ManualResetEvent cancel_{false};

  std::atomic<std::int32_t> blocks_{kDefaultBlocks};
  std::int32_t bufferSize_ = kDefaultBlocks * kFrameBytes;  // Blocks x 2352 as of the last Setup
  std::atomic<std::int16_t> readRetries_{kDefaultReadRetries};
  std::atomic<std::int16_t> jitterOverLap_{0};
  std::atomic<std::int32_t> jitterMode_{None};
  std::atomic<bool> synchronous_{false};
  std::atomic<std::int32_t> speedAfterRetries_{kKeepSingleSpeed};
  std::atomic<std::int16_t> retrySpeed_{kSingleSpeed};
  std::atomic<std::int16_t> fastRetries_{0};
  std::atomic<std::int32_t> overlapTrustFrames_{kOverlapAlways};
  std::atomic<bool> overlapDropped_{false};

  CDDrive* drive_ = nullptr;
  platform::MessageWindow* window_ = nullptr;
  AudioSink* sink_ = nullptr;

  // The thread executing the current run, 0 when none runs.
  std::atomic<std::uint32_t> runThread_{0};
  platform::Thread thread_;
};

}  // namespace pelorin
