#include "ripper/output/audio_pipeline.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelorin::ripper {

AudioPipeline::AudioPipeline(FileWriter& writer) : writer_(writer) {}

AudioPipeline::~AudioPipeline() {
  {
    const std::lock_guard hold(mutex_);
    stopping_ = true;
  }
  handedOn_.notify_all();
  written_.notify_all();
  writerThread_.Join();
  sumThread_.Join();
}

bool AudioPipeline::Start() {
  if (writerThread_.Joinable()) return true;
  // Allocated, not zeroed: a slot's pages are touched only when audio first fills them.
  for (Slot& slot : slots_) {
    if (!slot.bytes) slot.bytes.reset(new (std::nothrow) std::uint8_t[kSlotBytes]);
    if (!slot.bytes) return false;
  }
  if (!writerThread_.Start([this] { WriteSlots(); })) return false;
  if (sumThread_.Start([this] { SumSlots(); })) return true;
  // A writer without its checksums would fill every slot and wait: it is stopped again, so
  // that a later start begins from nothing.
  {
    const std::lock_guard hold(mutex_);
    stopping_ = true;
  }
  handedOn_.notify_all();
  writerThread_.Join();
  const std::lock_guard hold(mutex_);
  stopping_ = false;
  return false;
}

void AudioPipeline::Begin(TrackChecksums& sums) {
  const std::lock_guard hold(mutex_);
  sums_ = &sums;
  failed_ = false;
}

AudioPipeline::Slot* AudioPipeline::Filling() {
  std::unique_lock lock(mutex_);
  summed_.wait(lock, [this] { return handedOnCount_ - summedCount_ < kSlots || failed_; });
  return failed_ ? nullptr : &slots_[handedOnCount_ % kSlots];
}

void AudioPipeline::HandOn() {
  {
    const std::lock_guard hold(mutex_);
    Slot& slot = slots_[handedOnCount_ % kSlots];
    slot.size = filled_;
    slot.sums = sums_;
    ++handedOnCount_;
  }
  filled_ = 0;
  handedOn_.notify_one();
}

bool AudioPipeline::Push(std::span<const std::uint8_t> audio) {
  {
    // Checked on every block, so that the block after a failed write already hears of it.
    const std::lock_guard hold(mutex_);
    if (failed_) return false;
  }
  while (!audio.empty()) {
    // handedOnCount_ changes only on this thread, so it names the slot being filled unlocked.
    Slot* slot = filled_ == 0 ? Filling() : &slots_[handedOnCount_ % kSlots];
    if (slot == nullptr) return false;
    const std::size_t piece = std::min(audio.size(), kSlotBytes - filled_);
    std::memcpy(slot->bytes.get() + filled_, audio.data(), piece);
    filled_ += piece;
    audio = audio.subspan(piece);
    if (filled_ == kSlotBytes) HandOn();
  }
  return true;
}

bool AudioPipeline::PushZeros(std::size_t bytes) {
  {
    const std::lock_guard hold(mutex_);
    if (failed_) return false;
  }
  while (bytes > 0) {
    Slot* slot = filled_ == 0 ? Filling() : &slots_[handedOnCount_ % kSlots];
    if (slot == nullptr) return false;
    const std::size_t piece = std::min(bytes, kSlotBytes - filled_);
    std::memset(slot->bytes.get() + filled_, 0, piece);
    filled_ += piece;
    bytes -= piece;
    if (filled_ == kSlotBytes) HandOn();
  }
  return true;
}

bool AudioPipeline::Finish() {
  if (filled_ > 0) HandOn();
  // Only the writer is waited for, to hear of a failed write: the checksums of the last slots
  // follow on their own thread while the control reads on into the next file.
  std::unique_lock lock(mutex_);
  written_.wait(lock, [this] { return writtenCount_ == handedOnCount_; });
  return !failed_;
}

bool AudioPipeline::Counting(const TrackChecksums& sums) const {
  const std::lock_guard hold(mutex_);
  for (std::uint64_t n = summedCount_; n < handedOnCount_; ++n) {
    if (slots_[n % kSlots].sums == &sums) return true;
  }
  return false;
}

void AudioPipeline::AwaitChecksums() const {
  std::unique_lock lock(mutex_);
  summed_.wait(lock, [this] { return summedCount_ == handedOnCount_; });
}

void AudioPipeline::WriteSlots() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handedOn_.wait(lock, [this] { return writtenCount_ < handedOnCount_ || stopping_; });
    if (writtenCount_ == handedOnCount_) return;
    Slot& slot = slots_[writtenCount_ % kSlots];
    // After a failed write nothing more of the file goes out, so that it ends with the last
    // slot that was counted instead of with a gap.
    const bool skip = failed_;
    lock.unlock();
    const bool took = !skip && writer_.Write({slot.bytes.get(), slot.size});
    lock.lock();
    slot.written = took;
    failed_ = failed_ || !took;
    ++writtenCount_;
    written_.notify_all();
  }
}

void AudioPipeline::SumSlots() {
  std::unique_lock lock(mutex_);
  for (;;) {
    written_.wait(lock, [this] { return summedCount_ < writtenCount_ || (stopping_ && summedCount_ == handedOnCount_); });
    if (summedCount_ == writtenCount_) return;
    const Slot& slot = slots_[summedCount_ % kSlots];
    // A slot is counted only once the writer has taken it, and then in full: the checksums
    // describe the file, not the audio that was meant for it.
    TrackChecksums* sums = slot.written ? slot.sums : nullptr;
    lock.unlock();
    if (sums != nullptr) sums->Add({slot.bytes.get(), slot.size});
    lock.lock();
    ++summedCount_;
    summed_.notify_all();
  }
}

}  // namespace pelorin::ripper
