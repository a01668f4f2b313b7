#include "engine/extraction_worker.h"

#include <algorithm>
#include <limits>

#include "engine/run_settings.h"

namespace pelorin {
namespace {

constexpr std::int32_t kMaxBlocks = std::numeric_limits<std::int32_t>::max() / kFrameBytes;

// 0 when the frames per read cannot size a buffer, which keeps Start from running.
std::int32_t BufferBytesFor(std::int32_t blocks) {
  return blocks >= 1 && blocks <= kMaxBlocks ? blocks * kFrameBytes : 0;
}

}  // namespace

ExtractionWorker::ExtractionWorker() = default;

ExtractionWorker::~ExtractionWorker() {
  Cancel();
  thread_.Join();
}

void ExtractionWorker::AddEntry(std::int32_t startFrame, std::int32_t endFrame, const std::string& fileName,
                                std::int32_t queueId) {
  platform::LockGuard hold(queueLock_);
  queue_.emplace_back(startFrame, endFrame, fileName, queueId);
}

void ExtractionWorker::ClearEntries() {
  platform::LockGuard hold(queueLock_);
  queue_.clear();
}

bool ExtractionWorker::Setup(CDDrive* drive, platform::MessageWindow* window, AudioSink* sink) {
  if (drive == nullptr || window == nullptr || sink == nullptr) return false;
  drive_ = drive;
  window_ = window;
  sink_ = sink;
  bufferSize_ = BufferBytesFor(Blocks());
  return true;
}

bool ExtractionWorker::Start() {
  // A second run in place would re-enter the queue lock and the events of the run around it.
  if (runThread_.load() == platform::CurrentThreadId()) return false;
  {
    platform::LockGuard hold(queueLock_);
    if (queue_.empty()) return false;
  }
  if (drive_ == nullptr) return false;

  RunSettings run;
  run.drive = drive_;
  run.window = window_;
  run.sink = sink_;
  run.synchronous = Synchronous();
  run.framesPerRead = std::min(Blocks(), bufferSize_ / kFrameBytes);
  if (run.framesPerRead < 1) return false;
  run.overlapFrames = std::clamp<std::int32_t>(JitterOverLap(), 0, run.framesPerRead - 1);
  run.bufferBytes = run.framesPerRead * kFrameBytes;
  run.overlapTrustFrames = std::max<std::int32_t>(OverlapTrustFrames(), 0);

  // One run at a time: the one before must have let go of the events and the thread.
  done_.Wait(platform::kWaitForever);
  thread_.Join();
  cancel_.Reset();
  done_.Reset();
  overlapDropped_.store(false);
  if (run.synchronous) {
    Run(run);
    return true;
  }
  if (!thread_.Start([this, run] { Run(run); })) {
    done_.Set();
    return false;
  }
  return true;
}

void ExtractionWorker::Cancel() {
  cancel_.Set();
  if (runThread_.load() == platform::CurrentThreadId()) return;
  done_.Wait(platform::kWaitForever);
}

}  // namespace pelorin
