// Where one file's output ends in the disc's byte stream, to the byte, and which frames the
// next block reads so that it re-reads the overlap in front of that end.
#pragma once

#include <cstdint>

namespace pelorin {

class OutputCursor {
 public:
  // The range [startFrame, startFrame + frames); overlapFrames below framesPerRead, which is
  // at least 1.
  OutputCursor(std::int32_t startFrame, std::uint32_t frames, std::int32_t overlapFrames, std::int32_t framesPerRead);

  bool Done() const { return end_ == target_; }
  bool Started() const { return end_ != begin_; }

  // The next block. It starts the overlap before the output's end, counted from where the drive
  // delivered the block before, so that a drive that stays shifted is read with the same margin
  // as one that does not; and it asks for as many frames as the range still needs, which after
  // a block that came early reaches past the range's end.
  std::int32_t NextFrame() const;
  std::uint32_t NextFrames() const;
  // From the next block's first frame to the range's end.
  std::uint32_t FramesToRangeEnd() const;
  // From the next block's asked start to the output's end, in bytes.
  std::int64_t LagBytes() const;
  // How late the drive delivered the last block that was placed by measurement; 0 otherwise.
  std::int32_t ExpectedLateBytes() const { return expectedLate_; }

  struct Piece {
    std::uint32_t offset = 0;  // into the block
    std::uint32_t length = 0;
  };
  // The part of the block just read at NextFrame() that continues the output, never past the
  // range's end, when its data begins lateBytes later in the stream than asked.
  Piece Continuation(std::int32_t lateBytes, std::uint32_t blockBytes) const;
  // The piece has been written. `measured` says the block's place was found by comparison
  // rather than assumed, so that the next block is expected where this one lay.
  void Advance(const Piece& written, std::int32_t lateBytes, bool measured);

  // From the next block on, blocks follow each other with no overlap.
  void DropOverlap() { overlapFrames_ = 0; }
  std::int32_t OverlapFrames() const { return overlapFrames_; }

  // The frame a status names: where the next read starts, or the range's end once it is
  // complete.
  std::int32_t ProgressFrame() const;

 private:
  std::int64_t begin_;   // stream byte of the range's first frame
  std::int64_t end_;     // stream byte after the last one written
  std::int64_t target_;  // stream byte after the range's last frame
  std::int32_t startFrame_;
  std::int32_t overlapFrames_;
  std::int32_t framesPerRead_;
  std::int32_t expectedLate_ = 0;
};

}  // namespace pelorin
