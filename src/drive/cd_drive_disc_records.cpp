// The reads of what is on the disc and where the drive is on it: status, table of contents,
// ATIP, disc and track information. Every record is cleared before its read, so a failed read
// leaves an empty record rather than a stale one.
#include "drive/byte_order.h"
#include "drive/cd_drive.h"
#include "drive/command_blocks.h"

namespace pelorin {

namespace {

constexpr std::uint16_t kSubChannelReplyBytes = 16;
constexpr std::uint8_t kAudioStatusPlaying = 0x11;
constexpr std::uint8_t kAudioStatusPaused = 0x12;

}  // namespace

void CDDrive::GetStatus(std::int16_t& track, std::int32_t& position, eCDStatus& status) {
  track = 0;
  position = 0;
  status = statusNoMedia;
  std::array<std::uint8_t, kSubChannelReplyBytes> reply{};
  if (!Send(ReadSubChannelCommand(kSubChannelReplyBytes), reply.data(), kSubChannelReplyBytes, "GetStatus Failed.")) {
    return;
  }
  // Current-position data: byte 1 audio status, byte 6 track, bytes 8-11 absolute address.
  const auto livePosition = static_cast<std::int32_t>(ReadBigEndian32(&reply[8]));
  switch (reply[1]) {
    case kAudioStatusPlaying:
      status = statusAudioPlaying;
      position = livePosition;
      track = reply[6];
      pausedPosition_ = 0;
      break;
    case kAudioStatusPaused:
      status = statusAudioPaused;
      track = reply[6];
      // Some drives creep forward while paused; the host sees where the pause began.
      if (pausedPosition_ == 0) {
        pausedPosition_ = livePosition;
      }
      position = pausedPosition_;
      break;
    default:
      status = statusMediaLoaded;
      pausedPosition_ = 0;
      break;
  }
  if (position < 0) {
    position = 0;
  }
}

bool CDDrive::ReadTableOfContents() { return ReadTableOfContentsInto(toc_); }

bool CDDrive::ReadTableOfContentsInto(TableOfContents& toc) {
  return Send(ReadTocCommand(TableOfContents::kReplyBytes), toc.GetReplyBuffer(true), TableOfContents::kReplyBytes,
              "ReadTableOfContents Failed.");
}

bool CDDrive::ReadATIPInfo() {
  atipInfo_.reply.fill(0);
  return Send(ReadAtipCommand(AtipInformation::kReplyBytes), atipInfo_.reply.data(), AtipInformation::kReplyBytes,
              "ReadATIPInfo Failed.");
}

bool CDDrive::ReadDiscInfo() {
  discInfo_.valid = 0;
  discInfo_.reply.fill(0);
  if (!Send(ReadDiscInformationCommand(DiscInformation::kReplyBytes), discInfo_.reply.data(),
            DiscInformation::kReplyBytes, "Read Disc Info Failed.")) {
    return false;
  }
  discInfo_.valid = 1;
  return true;
}

bool CDDrive::ReadTrackInfo(TrackInformation& record, std::int32_t addressType, std::int16_t number) {
  record.valid = 0;
  record.reply.fill(0);
  if (!Send(ReadTrackInformationCommand(addressType, number, TrackInformation::kReplyBytes), record.reply.data(),
            TrackInformation::kReplyBytes, "ReadTrackInfo Failed.")) {
    return false;
  }
  record.valid = 1;
  return true;
}

const TableOfContents& CDDrive::GetTableOfContents() {
  ReadTableOfContents();
  return toc_;
}

const AtipInformation& CDDrive::GetATIPInfo() {
  ReadATIPInfo();
  return atipInfo_;
}

const DiscInformation& CDDrive::GetDiscInfo() {
  ReadDiscInfo();
  return discInfo_;
}

}  // namespace pelorin
