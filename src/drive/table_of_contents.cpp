#include "drive/table_of_contents.h"

#include <cinttypes>
#include <cstdio>

#include "drive/byte_order.h"
#include "drive/frame_math.h"

namespace pelorin {

namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kDescriptorBytes = 8;
constexpr std::size_t kFirstTrackOffset = 2;
constexpr std::size_t kLastTrackOffset = 3;
constexpr std::size_t kControlOffset = 1;
constexpr std::size_t kStartAddressOffset = 4;

constexpr std::uint8_t kControlDataTrack = 0x04;
constexpr std::uint8_t kControlCopyPermitted = 0x02;

// Between the audio session of an enhanced CD and its data session lie the first session's
// lead-out (6750 frames), the second's lead-in (4500) and its pregap (150). The drive counts them
// into the last audio track, so they are taken off again.
constexpr std::uint32_t kSessionGapFrames = 11400;

// The disc identifier counts from the start of the lead-in area, two seconds before frame 0.
constexpr std::uint32_t kLeadInFrames = 150;

constexpr std::size_t DescriptorOffset(std::int32_t position) {
  return kHeaderBytes + kDescriptorBytes * static_cast<std::size_t>(position - 1);
}

static_assert(DescriptorOffset(TableOfContents::kDescriptorCount) + kDescriptorBytes == TableOfContents::kReplyBytes);

}  // namespace

std::uint8_t* TableOfContents::GetReplyBuffer(bool clear) {
  if (clear) {
    reply_.fill(0);
  }
  return reply_.data();
}

std::uint16_t TableOfContents::LastTrackNumber() const { return reply_[kLastTrackOffset]; }

std::uint8_t TableOfContents::FirstTrackNumber() const { return reply_[kFirstTrackOffset]; }

std::int32_t TableOfContents::TrackStartFrame(std::int32_t position) const {
  if (position < 1 || position > kDescriptorCount) {
    return 0;
  }
  return static_cast<std::int32_t>(ReadBigEndian32(&reply_[DescriptorOffset(position) + kStartAddressOffset]));
}

std::int32_t TableOfContents::TrackLengthFrames(std::int32_t position) const {
  if (position < 1 || position >= kDescriptorCount) {
    return 0;
  }
  // Unsigned arithmetic: the addresses come from the drive, and a nonsensical pair must wrap
  // rather than overflow.
  const auto start = static_cast<std::uint32_t>(TrackStartFrame(position));
  auto next = static_cast<std::uint32_t>(TrackStartFrame(position + 1));
  // A first track followed by data is a mixed-mode layout without a session gap, so it keeps the
  // whole distance; the lead-out is never a data track for this purpose.
  if (position >= 2 && position + 1 <= LastTrackNumber() && !IsTrackAudio(position + 1)) {
    next -= kSessionGapFrames;
  }
  return static_cast<std::int32_t>(next - start);
}

bool TableOfContents::HasTrack(std::int32_t position) const {
  // The header's last track number alone is not trusted: a reply may claim up to 255 tracks.
  return position >= 1 && position <= LastTrackNumber() && position <= kDescriptorCount;
}

std::uint8_t TableOfContents::Control(std::int32_t position) const {
  return reply_[DescriptorOffset(position) + kControlOffset] & 0x0F;
}

bool TableOfContents::IsTrackAudio(std::int32_t position) const {
  return HasTrack(position) && (Control(position) & kControlDataTrack) == 0;
}

bool TableOfContents::IsTrackCopyProhibited(std::int32_t position) const {
  return HasTrack(position) && (Control(position) & kControlCopyPermitted) == 0;
}

std::string TableOfContents::ComputeDiscId() const {
  const std::int32_t count = LastTrackNumber() - FirstTrackNumber() + 1;
  std::uint32_t digitSum = 0;
  for (std::int32_t position = 1; position <= count; ++position) {
    const auto fromLeadIn = static_cast<std::uint32_t>(TrackStartFrame(position)) + kLeadInFrames;
    digitSum += static_cast<std::uint32_t>(DigitSum(FramesToSeconds(static_cast<std::int32_t>(fromLeadIn))));
  }
  // The lead-in offset cancels out of a difference (150 frames are exactly two seconds).
  const std::int32_t playingSeconds = FramesToSeconds(TrackStartFrame(count + 1)) - FramesToSeconds(TrackStartFrame(1));
  const std::uint32_t id = ((digitSum % 255) << 24) | (static_cast<std::uint32_t>(playingSeconds) << 8) |
                           static_cast<std::uint32_t>(count);
  char text[16];
  std::snprintf(text, sizeof text, "%" PRIX32, id);
  return text;
}

}  // namespace pelorin
