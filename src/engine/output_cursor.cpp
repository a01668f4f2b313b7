#include "engine/output_cursor.h"

#include <algorithm>

#include "engine/extraction_types.h"

namespace pelorin {
namespace {

// Stream positions before frame 0 are negative; frames must still round down.
std::int64_t FloorFrames(std::int64_t bytes) {
  return bytes >= 0 ? bytes / kFrameBytes : -((-bytes + kFrameBytes - 1) / kFrameBytes);
}

std::int64_t CeilFrames(std::int64_t bytes) { return -FloorFrames(-bytes); }

}  // namespace

OutputCursor::OutputCursor(std::int32_t startFrame, std::uint32_t frames, std::int32_t overlapFrames,
                           std::int32_t framesPerRead)
    : begin_(static_cast<std::int64_t>(startFrame) * kFrameBytes),
      end_(begin_),
      target_(begin_ + static_cast<std::int64_t>(frames) * kFrameBytes),
      startFrame_(startFrame),
      overlapFrames_(overlapFrames),
      framesPerRead_(framesPerRead) {}

std::int32_t OutputCursor::NextFrame() const {
  if (!Started()) return startFrame_;
  const std::int64_t frame = FloorFrames(end_ - expectedLate_) - overlapFrames_;
  // Never past the output's end, which would leave a gap, and never before the range.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, startFrame_, FloorFrames(end_)));
}

std::uint32_t OutputCursor::NextFrames() const {
  const std::int64_t asked = static_cast<std::int64_t>(NextFrame()) * kFrameBytes;
  const std::int64_t needed = CeilFrames(target_ - asked - expectedLate_);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(needed, 1, framesPerRead_));
}

std::uint32_t OutputCursor::FramesToRangeEnd() const {
  return static_cast<std::uint32_t>(target_ / kFrameBytes - NextFrame());
}

std::int64_t OutputCursor::LagBytes() const { return end_ - static_cast<std::int64_t>(NextFrame()) * kFrameBytes; }

OutputCursor::Piece OutputCursor::Continuation(std::int32_t lateBytes, std::uint32_t blockBytes) const {
  const std::int64_t dataStart = static_cast<std::int64_t>(NextFrame()) * kFrameBytes + lateBytes;
  const std::int64_t dataEnd = std::min(target_, dataStart + blockBytes);
  // A block that lies wholly behind the output adds nothing; one that begins past the output's
  // end cannot be joined to it.
  if (dataStart > end_ || dataEnd <= end_) return {};
  return {static_cast<std::uint32_t>(end_ - dataStart), static_cast<std::uint32_t>(dataEnd - end_)};
}

void OutputCursor::Advance(const Piece& written, std::int32_t lateBytes, bool measured) {
  end_ += written.length;
  expectedLate_ = measured ? lateBytes : 0;
}

std::int32_t OutputCursor::ProgressFrame() const {
  return Done() ? static_cast<std::int32_t>(target_ / kFrameBytes) : NextFrame();
}

}  // namespace pelorin
