#include "ripper/secure/stream_reader.h"

#include <algorithm>

#include "cd/frame_sizes.h"
#include "drive/cd_drive.h"
#include "drive/read_commands.h"

namespace pelorin::ripper {
std::int32_t CacheFlushFrame(std::int32_t first, std::int32_t end, std::int32_t leadOut) {
  // A drive reads ahead, never back, so a frame past the read-ahead is safest; before the
  // frames it must be far enough that its own read-ahead stops short of them.
  if (end + kCacheFlushDistance < leadOut) return end + kCacheFlushDistance;
  if (first - kCacheFlushDistance >= 0) return first - kCacheFlushDistance;
  // A disc too short to leave the cache's reach: the farthest frame from the ones to read, but
  // one that any offset still lets the drive read, or the drive refuses it and keeps its cache.
  const std::int32_t room = kMaxReadOffsetSamples / kSamplesPerFrame + 1;
  return first > leadOut - end ? std::min(room, leadOut - 1) : std::max(0, leadOut - 1 - room);
}

std::string StreamReader::CacheHandling(bool driveCaches) {
  if (!driveCaches) return "none to keep out: drive analyze found that the drive keeps no audio";
  return "kept out: a frame 6000 frames away is read before the test pass and before each round of re-reads of "
         "neighbouring pieces";
}

StreamReader::StreamReader(CDDrive& drive, std::int32_t offset, const AudioEdges& edges)
    : drive_(drive), offset_(offset), edges_(edges), c2_(drive.GetDriveCapability(SupportsC2Pointers)) {}

bool StreamReader::KeepCacheOut(std::int32_t first, std::int32_t end) {
  if (!caches_) return true;
  std::uint8_t frame[kFrameBytes];
  return drive_.ReadFrames(CacheFlushFrame(first, end, edges_.frames.end), 1, frame, sizeof frame) == cdNoError;
}

bool StreamReader::SetSpeed(std::int16_t multiplier) { return drive_.SetReadSpeed(multiplier); }

bool StreamReader::Read(std::int32_t first, std::uint32_t frames, StreamRead& read) {
  return ReadFrom(first, frames, read, true);
}

bool StreamReader::ReadFromDisc(std::int32_t first, std::uint32_t frames, StreamRead& read) {
  return ReadFrom(first, frames, read, false);
}

bool StreamReader::ReadFrom(std::int32_t first, std::uint32_t frames, StreamRead& read, bool flush) {
  const auto window = WindowForOffset({first, first + static_cast<std::int32_t>(frames)}, offset_, edges_);
  if (!window.Ok()) return false;
  const auto count = static_cast<std::uint32_t>(window->read.end - window->read.start);
  const std::size_t stride = kFrameBytes + (c2_ ? kC2PointerBytes : 0);
  raw_.assign(count * stride, 0);
  if (count > 0) {
    // A read the cache might answer would agree with the one before it without proving anything.
    if (flush && !KeepCacheOut(window->read.start, window->read.end)) return false;
    const auto rawBytes = static_cast<std::uint32_t>(raw_.size());
    const eCDError error = c2_ ? drive_.ReadFramesWithC2(window->read.start, count, raw_.data(), rawBytes)
                               : drive_.ReadFrames(window->read.start, count, raw_.data(), rawBytes);
    if (error != cdNoError) return false;
  }

  // The file's layout: silence, the kept bytes of what the drive delivered, silence.
  read.audio.assign(window->FileBytes(), 0);
  read.suspect.assign(read.audio.size() / 4, 0);
  for (std::size_t at = 0; at < window->keepBytes; ++at) {
    const std::size_t delivered = window->dropBytes + at;
    const std::size_t frame = delivered / kFrameBytes;
    const std::size_t inFrame = delivered % kFrameBytes;
    const std::size_t to = window->zerosBefore + at;
    read.audio[to] = raw_[frame * stride + inFrame];
    if (c2_ && (raw_[frame * stride + kFrameBytes + inFrame / 8] & (0x80u >> (inFrame % 8))) != 0) {
      read.suspect[to / 4] = 1;
    }
  }
  return true;
}

}  // namespace pelorin::ripper
