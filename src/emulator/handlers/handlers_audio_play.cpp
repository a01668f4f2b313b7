// Playing audio through the drive's own outputs, and where the play has got to.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "cd/frame_sizes.h"
#include "emulator/handlers/handlers.h"
#include "emulator/mechanism/timing_model.h"

namespace pelorin::emulator {
namespace {

// Audio status byte of READ SUB-CHANNEL.
constexpr std::uint8_t kPlaying = 0x11;
constexpr std::uint8_t kPaused = 0x12;
constexpr std::uint8_t kCompleted = 0x13;
constexpr std::uint8_t kNoStatus = 0x15;

// A track-relative address: no 150-frame offset, and an MSF of the distance in the pregap.
void PutRelativeAddress(std::uint8_t* at, std::int32_t frames, bool msf) {
  if (!msf) {
    PutBe32(at, static_cast<std::uint32_t>(frames));
    return;
  }
  const std::int32_t distance = std::abs(frames);
  at[0] = 0;
  at[1] = static_cast<std::uint8_t>(distance / kFramesPerMinute);
  at[2] = static_cast<std::uint8_t>((distance / kFramesPerSecond) % 60);
  at[3] = static_cast<std::uint8_t>(distance % kFramesPerSecond);
}

// The track the position lies in; at the lead-out or in a session gap, the track before it.
const Track& TrackNear(const DiscImage& disc, std::int32_t lba) {
  const Track* found = disc.TrackAt(lba);
  if (found != nullptr) return *found;
  const Track* before = &disc.Tracks().front();
  for (const Track& track : disc.Tracks()) {
    if (track.pregapStart <= lba) before = &track;
  }
  return *before;
}

std::uint8_t ReportAudioStatus(DriveState& state) {
  state.UpdatePlay();
  switch (state.play) {
    case PlayStatus::Playing:
      return kPlaying;
    case PlayStatus::Paused:
      return kPaused;
    case PlayStatus::Completed:
      state.play = PlayStatus::Idle;  // a completed play is reported once
      return kCompleted;
    default:
      return kNoStatus;
  }
}

}  // namespace

Outcome PlayAudio12(DriveState& state, const Command& command) {
  const auto start = static_cast<std::int32_t>(command.Be32(2));
  const std::uint32_t length = command.Be32(6);
  if (length == 0) return Outcome::Good();  // a play of no frames is no error, and starts nothing
  const std::int64_t end = static_cast<std::int64_t>(start) + length;
  if (start < 0 || end > state.disc->LeadOut()) return Outcome::Fail(sense::kLbaOutOfRange);
  const Track* track = state.disc->TrackAt(start);
  if (track == nullptr) return Outcome::Fail(sense::kLbaOutOfRange);
  if (!track->IsAudio()) return Outcome::Fail(sense::kIllegalModeForTrack);
  ChargeAccess(state, start);
  state.play = PlayStatus::Playing;
  state.playFrom = start;
  state.playEnd = static_cast<std::int32_t>(end);
  state.playSince = state.clock->Now();
  return Outcome::Good();
}

Outcome PauseResume(DriveState& state, const Command& command) {
  const bool resume = command.Bit(8, 0);
  state.UpdatePlay();
  if (state.play != PlayStatus::Playing && state.play != PlayStatus::Paused) {
    return Outcome::Fail(sense::kCommandSequenceError);
  }
  if (resume && state.play == PlayStatus::Paused) {
    state.play = PlayStatus::Playing;
    state.playSince = state.clock->Now();
  } else if (!resume && state.play == PlayStatus::Playing) {
    state.playFrom = state.Position();
    state.play = PlayStatus::Paused;
  }
  return Outcome::Good();
}

Outcome ReadSubChannel(DriveState& state, const Command& command) {
  const bool msf = command.Bit(1, 1);
  const bool subQ = command.Bit(2, 6);
  const std::uint8_t format = command.Byte(3);
  if (subQ && (format < 1 || format > 3)) return Outcome::Fail(sense::kInvalidFieldInCdb);
  const DiscImage& disc = *state.disc;
  const Track* isrcTrack = nullptr;
  if (subQ && format == 3) {
    for (const Track& track : disc.Tracks()) {
      if (track.number == command.Byte(6)) isrcTrack = &track;
    }
    if (isrcTrack == nullptr) return Outcome::Fail(sense::kInvalidFieldInCdb);
  }
  const std::int32_t position = state.Position();
  std::uint8_t reply[24] = {};
  reply[1] = ReportAudioStatus(state);
  std::size_t length = 4;
  if (subQ && format == 1) {  // current position
    const Track& track = TrackNear(disc, position);
    reply[4] = 0x01;
    reply[5] = static_cast<std::uint8_t>(0x10 | track.Control());
    reply[6] = static_cast<std::uint8_t>(track.number);
    reply[7] = static_cast<std::uint8_t>(track.IndexAt(position));
    PutAddress(reply + 8, position, msf);
    PutRelativeAddress(reply + 12, position - track.start, msf);
    length = 16;
  } else if (subQ) {  // media catalogue number or ISRC
    reply[4] = format;
    if (isrcTrack != nullptr) {
      reply[5] = static_cast<std::uint8_t>(0x10 | isrcTrack->Control());
      reply[6] = static_cast<std::uint8_t>(isrcTrack->number);
    }
    const std::string& code = isrcTrack != nullptr ? isrcTrack->isrc : disc.Metadata().catalog;
    if (!code.empty()) {
      reply[8] = 0x80;  // MCVAL, TCVAL
      std::copy(code.begin(), code.end(), reply + 9);  // ASCII; the zero and AFRAME bytes after it stay 0
    }
    length = 24;
  }
  PutBe16(reply + 2, static_cast<std::uint32_t>(length - 4));  // sub-channel data length
  return Reply(command, reply, length, command.Be16(7));
}

}  // namespace pelorin::emulator
