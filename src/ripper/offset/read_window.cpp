#include "ripper/offset/read_window.h"

#include <algorithm>

#include "cd/frame_sizes.h"

namespace pelorin::ripper {
namespace {


// Stream positions before the disc's first byte are negative; frames must still round down.
std::int64_t FloorFrames(std::int64_t bytes) {
  return bytes >= 0 ? bytes / kFrameBytes : -((-bytes + kFrameBytes - 1) / kFrameBytes);
}

std::int64_t CeilFrames(std::int64_t bytes) { return -FloorFrames(-bytes); }

}  // namespace

FrameRange AudioFramesOf(const DiscLayout& disc) {
  FrameRange frames;
  bool seenAudio = false;
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const TrackEntry& track = disc.tracks[i];
    if (!track.audio) continue;
    // A disc that opens with audio owns its frames from 0: the first track's pregap is audio too.
    if (!seenAudio) frames.start = i == 0 ? 0 : track.start;
    seenAudio = true;
    frames.end = track.start + track.length;
  }
  return frames;
}

ReadWindow StraightWindow(FrameRange file) {
  return {.read = file,
          .dropBytes = 0,
          .zerosBefore = 0,
          .keepBytes = static_cast<std::uint32_t>((std::int64_t{file.end} - file.start) * kFrameBytes),
          .zerosAfter = 0};
}

Result<ReadWindow> WindowForOffset(FrameRange file, std::int32_t offsetSamples, const AudioEdges& edges) {
  using Answer = Result<ReadWindow>;
  if (offsetSamples < -kMaxReadOffsetSamples || offsetSamples > kMaxReadOffsetSamples) {
    return Answer::Fail("a read offset of " + std::to_string(offsetSamples) + " samples is beyond the " +
                        std::to_string(kMaxReadOffsetSamples) + " either way that drives have");
  }
  if (file.end <= file.start) return Answer::Fail("no frames to read");
  // No correction asks nothing of the edges, so a range rip may go where it likes, as before.
  if (offsetSamples == 0) return StraightWindow(file);
  if (file.start < edges.frames.start || file.end > edges.frames.end) {
    return Answer::Fail("frames " + std::to_string(file.start) + " to " + std::to_string(file.end) +
                        " go beyond the disc's audio, frames " + std::to_string(edges.frames.start) + " to " +
                        std::to_string(edges.frames.end));
  }

  const std::int64_t shift = std::int64_t{kSampleBytes} * offsetSamples;
  // The drive is asked for frames on the disc only; without overreading, its delivery must also
  // stay on the disc, which keeps a positive offset off the first frames and a negative one off
  // the last.
  std::int64_t firstAllowed = edges.frames.start;
  std::int64_t endAllowed = edges.frames.end;
  if (!edges.overreads) {
    firstAllowed += CeilFrames(std::max<std::int64_t>(shift, 0));
    endAllowed += FloorFrames(std::min<std::int64_t>(shift, 0));
  }
  if (endAllowed <= firstAllowed) {
    return Answer::Fail("at a read offset of " + std::to_string(offsetSamples) +
                        " samples the drive can read no frame of so short a disc");
  }

  const std::int64_t first = std::int64_t{file.start} * kFrameBytes;
  const std::int64_t end = std::int64_t{file.end} * kFrameBytes;
  const std::int64_t readStart = std::max(FloorFrames(first + shift), firstAllowed);
  const std::int64_t readEnd = std::min(CeilFrames(end + shift), endAllowed);
  ReadWindow window;
  if (readEnd <= readStart) {
    // Nothing of the file can be delivered: it is silence, and the control still needs a read
    // to open it with, of a frame the drive will answer, all of which is dropped.
    const std::int64_t near = std::clamp(FloorFrames(first + shift), firstAllowed, endAllowed - 1);
    window.read = {static_cast<std::int32_t>(near), static_cast<std::int32_t>(near + 1)};
    window.dropBytes = static_cast<std::uint32_t>(kFrameBytes);
    window.zerosBefore = static_cast<std::uint32_t>(end - first);
    return window;
  }
  const std::int64_t delivered = readStart * kFrameBytes - shift;
  const std::int64_t deliveredEnd = readEnd * kFrameBytes - shift;
  const std::int64_t keepFrom = std::max(first, delivered);
  const std::int64_t keepTo = std::min(end, deliveredEnd);
  window.read = {static_cast<std::int32_t>(readStart), static_cast<std::int32_t>(readEnd)};
  window.dropBytes = static_cast<std::uint32_t>(keepFrom - delivered);
  window.zerosBefore = static_cast<std::uint32_t>(keepFrom - first);
  window.keepBytes = static_cast<std::uint32_t>(keepTo - keepFrom);
  window.zerosAfter = static_cast<std::uint32_t>(end - keepTo);
  return window;
}

bool OverreadMatters(FrameRange file, std::int32_t offsetSamples, FrameRange edges) {
  const auto with = WindowForOffset(file, offsetSamples, {edges, true});
  const auto without = WindowForOffset(file, offsetSamples, {edges, false});
  return with.Ok() && without.Ok() && !(*with == *without);
}

std::int32_t OverreadProbeFrame(std::int32_t offsetSamples, FrameRange edges) {
  return offsetSamples > 0 ? edges.start : edges.end - 1;
}

}  // namespace pelorin::ripper
