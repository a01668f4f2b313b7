#include "emulator/frame_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace pelorin::emulator {
namespace {

// Writes into the caller's buffer until it is full; what does not fit is dropped, as a host
// adapter drops the bytes of an overrun.
class ReplyCursor {
 public:
  ReplyCursor(std::uint8_t* buffer, std::uint32_t room, bool write) : buffer_(buffer), room_(room), write_(write) {}

  std::uint32_t Written() const { return written_; }
  std::uint32_t Fits(std::uint32_t length) const { return std::min(length, room_ - written_); }
  std::uint8_t* At() const { return write_ ? buffer_ + written_ : nullptr; }
  void Advance(std::uint32_t length) { written_ += length; }

  void Put(const std::uint8_t* bytes, std::uint32_t length) {
    const std::uint32_t fits = Fits(length);
    if (write_ && fits > 0) std::memcpy(buffer_ + written_, bytes, fits);
    written_ += fits;
  }
  void PutZeros(std::uint32_t length) {
    const std::uint32_t fits = Fits(length);
    if (write_ && fits > 0) std::memset(buffer_ + written_, 0, fits);
    written_ += fits;
  }

 private:
  std::uint8_t* buffer_;
  std::uint32_t room_;
  bool write_;
  std::uint32_t written_ = 0;
};

std::optional<SenseTriple> CheckFrames(const DiscImage& disc, const ReadRequest& request) {
  const std::int64_t end = static_cast<std::int64_t>(request.lba) + request.frames;
  if (request.lba < 0 || end > disc.LeadOut()) return sense::kLbaOutOfRange;
  for (std::int32_t lba = request.lba; lba < end;) {
    const Track* track = disc.TrackAt(lba);
    if (track == nullptr) return sense::kLbaOutOfRange;  // between sessions
    if (!(track->IsAudio() ? request.audioAllowed : request.dataAllowed)) return sense::kIllegalModeForTrack;
    lba = track->end;
  }
  return std::nullopt;
}

bool PutAudio(const DiscImage& disc, std::int64_t streamOffset, std::uint32_t frames, ReplyCursor& cursor) {
  const std::uint32_t fits = cursor.Fits(frames * static_cast<std::uint32_t>(kFrameBytes));
  if (std::uint8_t* at = cursor.At(); at != nullptr && fits > 0) {
    if (!disc.ReadStream(streamOffset, at, fits)) return false;
  }
  cursor.Advance(fits);
  return true;
}

bool PutDataFrame(const DiscImage& disc, std::int32_t lba, const DataFields& fields, ReplyCursor& cursor) {
  std::uint8_t raw[kFrameBytes];
  if (!disc.ReadStream(static_cast<std::int64_t>(lba) * kFrameBytes, raw, sizeof raw)) return false;
  if (fields.sync) cursor.Put(raw, 12);
  if (fields.header) cursor.Put(raw + 12, 4);
  if (fields.userData) cursor.Put(raw + 16, 2048);
  if (fields.edcEcc) cursor.Put(raw + 2064, 288);
  return true;
}

void SimulateReadTime(DriveState& state, std::uint32_t frames) {
  const std::uint32_t simulated = state.profile.simulatedReadSpeed;
  if (simulated == 0 || frames == 0) return;
  // A drive slowed down by SET CD SPEED reads no faster than it was told.
  const std::uint32_t speed = std::max(1u, std::min<std::uint32_t>(simulated, state.readSpeedKBps / 176u));
  state.clock->SleepFor(std::chrono::nanoseconds(static_cast<std::int64_t>(frames) * 1'000'000'000 /
                                                 (static_cast<std::int64_t>(speed) * kFramesPerSecond)));
}

}  // namespace

Outcome ReadFrames(DriveState& state, const Command& command, const ReadRequest& request) {
  if (request.frames == 0) return Outcome::Good();
  const DiscImage& disc = *state.disc;
  if (const auto refused = CheckFrames(disc, request)) return Outcome::Fail(*refused);

  SenseTriple failure;
  const std::optional<std::int32_t> badFrame = state.faults.FailingFrame(request.lba, request.frames, failure);
  const std::int32_t shift = state.faults.JitterShift(request.lba);
  const std::int32_t end = badFrame.value_or(request.lba + static_cast<std::int32_t>(request.frames));

  state.StopPlay();  // reading moves the optics away from a play
  ReplyCursor cursor(command.in, command.inLength, !request.leaveBufferUntouched);
  for (std::int32_t lba = request.lba; lba < end;) {
    const Track& track = *disc.TrackAt(lba);
    // Audio frames with nothing between them come in one piece from the image.
    const std::int32_t run = track.IsAudio() && request.errorFieldBytes == 0 ? std::min(end, track.end) - lba : 1;
    bool read = true;
    if (track.IsAudio() && request.audioUserData) {
      read = PutAudio(disc, static_cast<std::int64_t>(lba) * kFrameBytes + shift, static_cast<std::uint32_t>(run),
                      cursor);
    } else if (!track.IsAudio()) {
      read = PutDataFrame(disc, lba, request.dataFields, cursor);
    }
    if (!read) return Outcome::Fail(sense::kUnrecoveredReadError, cursor.Written());
    cursor.PutZeros(request.errorFieldBytes);
    lba += run;
    state.head = lba;
  }
  SimulateReadTime(state, static_cast<std::uint32_t>(end - request.lba));
  if (badFrame) return Outcome::Fail(failure, cursor.Written());
  return Outcome::Good(cursor.Written());
}

}  // namespace pelorin::emulator
