// A file's audio on its way from the control to the disk. Writing a file and taking its
// checksums each cost about as much as reading the disc, so the control's thread only copies
// each block into one of a few slots and goes back to reading, while one thread writes the
// slots to the file and another takes their checksums, each in the order the audio came.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "cd/frame_sizes.h"
#include "platform/sync.h"
#include "ripper/output/file_writer.h"
#include "ripper/output/track_checksums.h"

namespace pelorin::ripper {

class AudioPipeline {
 public:
  // Whole frames per slot, and slots: 4 x 224 frames is 2 MB, a few reads of the control each.
  static constexpr std::size_t kSlotBytes = 224 * kFrameBytes;
  static constexpr std::size_t kSlots = 4;

  // Writes to the file that `writer` has open; the writer outlives the pipeline.
  explicit AudioPipeline(FileWriter& writer);
  // Whatever was handed on is written and counted before the threads end.
  ~AudioPipeline();
  AudioPipeline(const AudioPipeline&) = delete;
  AudioPipeline& operator=(const AudioPipeline&) = delete;

  // Starts the two threads, once; false when the system cannot make them.
  bool Start();

  // Everything the control thread calls from here on comes from one thread, the one that feeds
  // the file. Begin starts a file with nothing in flight: what is pushed goes to the writer's
  // open file, and what the writer takes of it is added to `sums`, which outlives the file.
  void Begin(TrackChecksums& sums);
  // Copies the audio in, waiting only when every slot is still in use. False once a write of
  // the file has failed: nothing more is written then, nor counted.
  bool Push(std::span<const std::uint8_t> audio);
  bool PushZeros(std::size_t bytes);
  // Hands on the slot being filled and waits until every byte pushed is written; true when
  // every write of the file succeeded. The checksums of its last slots may still be being
  // taken: the next file begins meanwhile, and AwaitChecksums waits for them.
  bool Finish();
  // Waits until every byte handed on is counted in its file's checksums. From any thread.
  void AwaitChecksums() const;
  // Whether audio handed on is still to be counted in `sums`.
  bool Counting(const TrackChecksums& sums) const;

 private:
  struct Slot {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    bool written = false;  // the writer took all of it
    TrackChecksums* sums = nullptr;  // of the file it belongs to
  };

  // The free slot to fill next, waited for if need be; null once a write has failed.
  Slot* Filling();
  void HandOn();
  void WriteSlots();
  void SumSlots();

  FileWriter& writer_;
  std::array<Slot, kSlots> slots_;
  std::size_t filled_ = 0;  // bytes in the slot being filled; the control thread's alone

  // Slot n of the stream lives in slots_[n % kSlots]. Each count only grows, each stage
  // follows the one before it, and a slot is filled again only when the checksums are done
  // with it, so every slot has one owner at a time and the counts say which.
  mutable std::mutex mutex_;
  std::condition_variable handedOn_;          // for the writer
  std::condition_variable written_;           // for the checksums and Finish
  mutable std::condition_variable summed_;    // for the control thread and AwaitChecksums
  std::uint64_t handedOnCount_ = 0;
  std::uint64_t writtenCount_ = 0;
  std::uint64_t summedCount_ = 0;
  bool failed_ = false;  // a write of the current file failed
  bool stopping_ = false;
  TrackChecksums* sums_ = nullptr;  // of the file being fed

  platform::Thread writerThread_;
  platform::Thread sumThread_;
};

}  // namespace pelorin::ripper
