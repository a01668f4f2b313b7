#include "ripper/stream_reader.h"

#include <algorithm>
#include <cstring>

#include "drive/cd_drive.h"
#include "drive/read_commands.h"

namespace pelorin::ripper {
namespace {

constexpr std::int32_t kFrameBytes = 2352;
// Farther than any drive's audio cache reaches (the largest hold a few thousand frames), so a
// read there refills the cache with frames that are not the ones to be read again.
constexpr std::int32_t kFlushDistance = 6000;

std::int32_t FloorDiv(std::int64_t value, std::int32_t by) {
  return static_cast<std::int32_t>(value >= 0 ? value / by : -((-value + by - 1) / by));
}

}  // namespace

std::int32_t CacheFlushFrame(std::int32_t first, std::int32_t end, std::int32_t leadOut) {
  // A drive reads ahead, never back, so a frame past the read-ahead is safest; before the
  // frames it must be far enough that its own read-ahead stops short of them.
  if (end + kFlushDistance < leadOut) return end + kFlushDistance;
  if (first - kFlushDistance >= 0) return first - kFlushDistance;
  // A disc too short to leave the cache's reach: the farthest frame from the ones to read.
  return first > leadOut - end ? 0 : std::max(0, leadOut - 1);
}

const char* StreamReader::CacheHandling() {
  return "kept out: a frame 6000 frames away is read before every test pass and re-read";
}

StreamReader::StreamReader(CDDrive& drive, int offset, std::int32_t leadOut, bool overreads)
    : drive_(drive),
      shiftBytes_(4 * offset),
      leadOut_(leadOut),
      overreads_(overreads),
      c2_(drive.GetDriveCapability(SupportsC2Pointers)) {}

void StreamReader::KeepCacheOut(std::int32_t first, std::int32_t end) {
  std::uint8_t frame[kFrameBytes];
  // Only the drive's move matters; a failed read there moves it as well.
  drive_.ReadFrames(CacheFlushFrame(first, end, leadOut_), 1, frame, sizeof frame);
}

bool StreamReader::Read(std::int32_t first, std::uint32_t frames, StreamRead& read) {
  // A drive of offset N delivers, for frame s, the stream from byte s x 2352 - 4N; the rip's
  // files hold the stream from their frames' own bytes, so the read starts where that lands.
  const std::int64_t wanted = static_cast<std::int64_t>(first) * kFrameBytes + shiftBytes_;
  const std::int32_t start = FloorDiv(wanted, kFrameBytes);
  const auto drop = static_cast<std::size_t>(wanted - static_cast<std::int64_t>(start) * kFrameBytes);
  const std::uint32_t count = frames + (drop != 0 ? 1 : 0);
  if (!overreads_) {
    // The drive reaches shiftBytes_ past the frames asked for: it must stay on the disc.
    const std::int64_t reachFirst = static_cast<std::int64_t>(start) * kFrameBytes - shiftBytes_;
    const std::int64_t reachEnd = static_cast<std::int64_t>(start + static_cast<std::int32_t>(count)) * kFrameBytes -
                                  shiftBytes_;
    if (reachFirst < 0 || reachEnd > static_cast<std::int64_t>(leadOut_) * kFrameBytes) return false;
  }
  KeepCacheOut(start, start + static_cast<std::int32_t>(count));

  const std::size_t stride = kFrameBytes + (c2_ ? kC2PointerBytes : 0);
  raw_.assign(count * stride, 0);
  const auto rawBytes = static_cast<std::uint32_t>(raw_.size());
  const eCDError error = c2_ ? drive_.ReadFramesWithC2(start, count, raw_.data(), rawBytes)
                             : drive_.ReadFrames(start, count, raw_.data(), rawBytes);
  if (error != cdNoError) return false;

  const std::size_t bytes = static_cast<std::size_t>(frames) * kFrameBytes;
  read.audio.resize(bytes);
  read.suspect.assign(bytes / 4, 0);
  if (!c2_) {
    std::memcpy(read.audio.data(), raw_.data() + drop, bytes);
    return true;
  }
  for (std::size_t at = 0; at < bytes; ++at) {
    const std::size_t delivered = drop + at;  // in the stream of frames the drive returned
    const std::size_t frame = delivered / kFrameBytes;
    const std::size_t inFrame = delivered % kFrameBytes;
    read.audio[at] = raw_[frame * stride + inFrame];
    const std::uint8_t pointers = raw_[frame * stride + kFrameBytes + inFrame / 8];
    if ((pointers & (0x80u >> (inFrame % 8))) != 0) read.suspect[at / 4] = 1;
  }
  return true;
}

}  // namespace pelorin::ripper
