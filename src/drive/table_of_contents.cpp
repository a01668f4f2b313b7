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
constexpr std::size_t kNumberOffset = 2;
constexpr std::size_t kStartAddressOffset = 4;

constexpr std::uint8_t kLeadOutNumber = 0xAA;
constexpr std::int32_t kHighestTrackNumber = 99;

constexpr std::uint8_t kControlDataTrack = 0x04;
constexpr std::uint8_t kControlCopyPermitted = 0x02;
constexpr std::uint8_t kControlPreEmphasis = 0x01;
constexpr std::uint8_t kControlFourChannels = 0x08;

// Between the audio session of an enhanced CD and its data session lie the first session's
// lead-out (6750 frames), the second's lead-in (4500) and its pregap (150). The drive counts them
// into the last audio track, so they are taken off again.
constexpr std::uint32_t kSessionGapFrames = 11400;

// The disc identifier counts from the start of the lead-in area, two seconds before frame 0.
constexpr std::uint32_t kLeadInFrames = 150;

static_assert(kHeaderBytes + kDescriptorBytes * TableOfContents::kDescriptorCount == TableOfContents::kReplyBytes);

}  // namespace

std::uint8_t* TableOfContents::GetReplyBuffer(bool clear) {
  if (clear) {
    reply_.fill(0);
  }
  return reply_.data();
}

std::uint16_t TableOfContents::LastTrackNumber() const { return reply_[kLastTrackOffset]; }

std::uint8_t TableOfContents::FirstTrackNumber() const { return reply_[kFirstTrackOffset]; }

bool TableOfContents::HasTrack(std::int32_t number) const {
  // Neither header byte is trusted: a reply may claim a first above its last, or tracks up to 255.
  return number >= FirstTrackNumber() && number <= LastTrackNumber() && number >= 1 && number <= kHighestTrackNumber;
}

const std::uint8_t* TableOfContents::FindDescriptor(std::uint8_t number) const {
  // Every slot is searched, whatever length the header gives: slots the drive did not fill are
  // zero, and 0 is neither a track number nor the lead-out's.
  for (std::size_t at = kHeaderBytes; at < kReplyBytes; at += kDescriptorBytes) {
    if (reply_[at + kNumberOffset] == number) {
      return &reply_[at];
    }
  }
  return nullptr;
}

std::optional<std::uint8_t> TableOfContents::Control(std::int32_t number) const {
  const std::uint8_t* descriptor = HasTrack(number) ? FindDescriptor(static_cast<std::uint8_t>(number)) : nullptr;
  if (descriptor == nullptr) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(descriptor[kControlOffset] & 0x0F);
}

std::int32_t TableOfContents::TrackStartFrame(std::int32_t number) const {
  const std::uint8_t* descriptor = nullptr;
  if (HasTrack(number)) {
    descriptor = FindDescriptor(static_cast<std::uint8_t>(number));
  } else if (number == LastTrackNumber() + 1) {
    descriptor = FindDescriptor(kLeadOutNumber);
  }
  return descriptor == nullptr ? 0 : static_cast<std::int32_t>(ReadBigEndian32(descriptor + kStartAddressOffset));
}

std::int32_t TableOfContents::TrackLengthFrames(std::int32_t number) const {
  if (!Control(number)) {
    return 0;
  }
  // Unsigned arithmetic: the addresses come from the drive, and a nonsensical pair must wrap
  // rather than overflow.
  const auto start = static_cast<std::uint32_t>(TrackStartFrame(number));
  auto next = static_cast<std::uint32_t>(TrackStartFrame(number + 1));
  // A first track followed by data is a mixed-mode layout without a session gap, so it keeps the
  // whole distance. The lead-out is never a data track for this purpose: it has no control here.
  const auto following = Control(number + 1);
  if (number > FirstTrackNumber() && following && (*following & kControlDataTrack) != 0) {
    next -= kSessionGapFrames;
  }
  return static_cast<std::int32_t>(next - start);
}

bool TableOfContents::IsTrackAudio(std::int32_t number) const {
  const auto control = Control(number);
  return control && (*control & kControlDataTrack) == 0;
}

bool TableOfContents::IsTrackCopyProhibited(std::int32_t number) const {
  const auto control = Control(number);
  return control && (*control & kControlCopyPermitted) == 0;
}

bool TableOfContents::HasPreEmphasis(std::int32_t number) const {
  const auto control = Control(number);
  return control && (*control & kControlPreEmphasis) != 0;
}

bool TableOfContents::HasFourChannels(std::int32_t number) const {
  const auto control = Control(number);
  return control && (*control & kControlFourChannels) != 0;
}

std::string TableOfContents::ComputeDiscId() const {
  const std::int32_t first = FirstTrackNumber();
  const std::int32_t last = LastTrackNumber();
  const std::int32_t count = last - first + 1;
  std::uint32_t digitSum = 0;
  for (std::int32_t number = first; number <= last; ++number) {
    const auto fromLeadIn = static_cast<std::uint32_t>(TrackStartFrame(number)) + kLeadInFrames;
    digitSum += static_cast<std::uint32_t>(DigitSum(FramesToSeconds(static_cast<std::int32_t>(fromLeadIn))));
  }
  // The lead-in offset cancels out of a difference (150 frames are exactly two seconds).
  const std::int32_t playingSeconds =
      FramesToSeconds(TrackStartFrame(last + 1)) - FramesToSeconds(TrackStartFrame(first));
  const std::uint32_t id = ((digitSum % 255) << 24) | (static_cast<std::uint32_t>(playingSeconds) << 8) |
                           static_cast<std::uint32_t>(count);
  char text[16];
  std::snprintf(text, sizeof text, "%" PRIX32, id);
  return text;
}

}  // namespace pelorin
