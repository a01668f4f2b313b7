// What a run keeps while it turns one queue entry into a file, block by block. Shared by the
// file loop and the block reader of the worker.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/extraction_worker.h"
#include "engine/output_cursor.h"

namespace pelorin {

struct ExtractionWorker::FileState {
  explicit FileState(const ExtractionQueueEntry& entry, std::int32_t overlapFrames, std::int32_t framesPerRead)
      : cursor(entry.StartFrame, entry.FrameCount(), overlapFrames, framesPerRead) {}

  OutputCursor cursor;
  std::uint32_t failures = 0;  // retried attempts in this file
  // The previous-block buffer holds a block placed in the stream, which the next block's
  // overlap can be measured against. Not at a file's start, nor after a block that could
  // not be read or placed.
  bool reference = false;
  std::uint32_t referenceBytes = 0;  // from the previous-block buffer's start to the output's end
  // Audio was placed where the drive put it because its overlap could be placed anywhere. A
  // later disagreement between drive and output may then be that placement's fault as well
  // as the drive's, so it can no longer be called a correction.
  bool placedOnTrust = false;
};

// Allocated once per run and passed around by pointer: the block being read, the last placed
// block (which ends where the output ends), and an earlier read of the block being read, kept
// for a later read to agree with.
struct ExtractionWorker::BlockBuffers {
  std::uint8_t* read = nullptr;
  std::uint8_t* previous = nullptr;
  std::uint8_t* earlier = nullptr;

  // The block just placed becomes the one the next block is measured against.
  void KeepAsPrevious(const std::uint8_t* placed) {
    std::uint8_t*& holder = placed == read ? read : earlier;
    std::swap(holder, previous);
  }
};

struct ExtractionWorker::PlacedBlock {
  const std::uint8_t* data = nullptr;
  std::uint32_t bytes = 0;
  std::int32_t lateBytes = 0;
  bool measured = false;  // placed by comparison, not assumed
  bool trusted = false;   // read and placed, so the next block may be measured against it
  bool giveUp = false;    // every attempt failed, once too often in this file
  bool slipped = false;   // its overlap showed the drive out of place, or could not place it
};

// Across a run's files: how far the overlap has shown the drive in place, and whether the run
// has gone on without it. A run drops the overlap only before any slip, and never takes it up
// again: without it nothing shows a slip.
struct ExtractionWorker::OverlapTrust {
  std::int32_t trustAfter = 0;  // frames compared before the overlap is dropped; 0: never
  std::int64_t inPlace = 0;     // frames placed by comparison so far
  bool slipped = false;
  bool dropped = false;

  // After a placed block of `frames`: whether the overlap goes from the next block on.
  bool Drops(const PlacedBlock& block, std::uint32_t frames) {
    if (trustAfter <= 0 || dropped || slipped) return false;
    if (block.slipped || !block.measured) {
      slipped = slipped || block.slipped;
      return false;
    }
    inPlace += frames;
    dropped = inPlace >= trustAfter;
    return dropped;
  }
};

}  // namespace pelorin
