#include "emulator/handlers/frame_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "cd/frame_sizes.h"
#include "emulator/faults/audio_damage.h"
#include "emulator/mechanism/timing_model.h"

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

// A drive's offset moves every audio read; one that cannot overread refuses a read that it
// would take before the disc's first byte or past its lead-out, although the frames asked for
// lie on the disc.
// A drive's read offset is, as rippers list it, the number of samples a read must be moved
// later to make up for the drive: a drive of offset N delivers its data N samples early.
std::int32_t OffsetBytes(const DriveProfile& profile) { return -profile.readOffsetSamples * kSampleBytes; }

bool OffsetLeavesTheDisc(const DiscImage& disc, const ReadRequest& request, std::int32_t offsetBytes) {
  if (offsetBytes == 0 || !request.audioUserData) return false;
  const std::int64_t end = static_cast<std::int64_t>(request.lba) + request.frames;
  const bool startsInAudio = disc.TrackAt(request.lba)->IsAudio();
  const bool endsInAudio = disc.TrackAt(static_cast<std::int32_t>(end - 1))->IsAudio();
  return (startsInAudio && static_cast<std::int64_t>(request.lba) * kFrameBytes + offsetBytes < 0) ||
         (endsInAudio && (end - disc.LeadOut()) * kFrameBytes + offsetBytes > 0);
}

// Where a read's bytes come from. The cache answers a read that it holds whole; any other read
// goes to the disc, where read errors and jitter act.
struct Source {
  MediaPass pass;
  bool cached = false;
  std::optional<std::int32_t> badFrame;
  SenseTriple failure;
};

Source ChooseSource(DriveState& state, const ReadRequest& request, std::int32_t end) {
  Source source;
  if (const auto held = request.forceMediaRead ? std::nullopt : state.cache.Holds(state.disc, request.lba, end)) {
    source.pass = *held;
    source.cached = true;
    return source;
  }
  source.badFrame = state.faults.FailingFrame(request.lba, request.frames, source.failure);
  source.pass = {OffsetBytes(state.profile) + state.faults.JitterShift(request.lba), state.faults.MediaRead()};
  return source;
}

// After a media read the cache holds what it delivered and the drive reads on, up to the lead-out
// or a frame it cannot read; a read that stopped at a bad frame reads no further. The read-ahead
// costs the host nothing now: it runs while the host is busy elsewhere.
void RefillCache(DriveState& state, const Source& source, std::int32_t first, std::int32_t end) {
  const std::uint16_t capacity = state.profile.cacheFrames;
  if (capacity == 0) return;
  const std::int32_t leadOut = state.disc->LeadOut();
  const std::int32_t readAheadEnd =
      source.badFrame ? end : std::min(leadOut, state.faults.FirstBadFrame(end, capacity).value_or(leadOut));
  state.cache.Fill(state.disc, first, end, readAheadEnd, capacity, source.pass, state.clock->Now());
}

// A read of frames the read-ahead is on its way to is served once it has got there; any other
// read, and one that must reach the disc, ends the read-ahead where it was when the read came.
void MeetReadAhead(DriveState& state, const ReadRequest& request, std::int32_t end) {
  if (!request.forceMediaRead && state.cache.Covers(state.disc, request.lba, end)) {
    WaitForReadAhead(state, end);
  } else {
    state.StopReadAhead();
  }
}

bool PutAudio(const DiscImage& disc, const DamagedRead& damage, std::int64_t streamOffset, std::uint32_t frames,
              ReplyCursor& cursor) {
  const std::uint32_t fits = cursor.Fits(frames * static_cast<std::uint32_t>(kFrameBytes));
  if (std::uint8_t* at = cursor.At(); at != nullptr && fits > 0) {
    if (!disc.ReadStream(streamOffset, at, fits)) return false;
    damage.Corrupt(streamOffset, at, fits);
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

// Damage reaches audio only, so a data frame's pointers are all clear.
void PutErrorField(const DamagedRead& damage, C2Quality quality, const Track& track, std::int64_t audioOffset,
                   std::uint16_t length, ReplyCursor& cursor) {
  if (length == 0) return;
  std::uint8_t field[kC2AndBlockBytes] = {};
  if (track.IsAudio()) damage.ErrorField(quality, audioOffset, field, length);
  cursor.Put(field, length);
}

}  // namespace

Outcome ReadFrames(DriveState& state, const Command& command, const ReadRequest& request) {
  if (request.frames == 0) return Outcome::Good();
  const DiscImage& disc = *state.disc;
  if (const auto refused = CheckFrames(disc, request)) return Outcome::Fail(*refused);
  if (!state.profile.overreads && OffsetLeavesTheDisc(disc, request, OffsetBytes(state.profile))) {
    return Outcome::Fail(sense::kLbaOutOfRange);
  }

  const std::int32_t requested = request.lba + static_cast<std::int32_t>(request.frames);
  MeetReadAhead(state, request, requested);
  const Source source = ChooseSource(state, request, requested);
  const std::int32_t end = source.badFrame.value_or(requested);
  const DamagedRead damage(state.faults.Plan(), source.pass.serial);

  state.StopPlay();  // reading moves the optics away from a play
  if (!source.cached) ChargeMediaRead(state, request.lba, static_cast<std::uint32_t>(end - request.lba));
  ReplyCursor cursor(command.in, command.inLength, !request.leaveBufferUntouched);
  std::vector<std::uint8_t>& staged = state.stagedAudio;  // of frames [stagedFirst, stagedEnd), damaged
  std::int32_t stagedFirst = 0;
  std::int32_t stagedEnd = 0;
  for (std::int32_t lba = request.lba; lba < end;) {
    const Track& track = *disc.TrackAt(lba);
    // Audio frames with nothing between them come in one piece from the image.
    const std::int32_t run = track.IsAudio() && request.errorFieldBytes == 0 && request.subChannel == SubChannel::None
                                 ? std::min(end, track.end) - lba
                                 : 1;
    const std::int64_t audioOffset = static_cast<std::int64_t>(lba) * kFrameBytes + source.pass.shiftBytes;
    bool read = true;
    if (track.IsAudio() && request.audioUserData && run == 1 && cursor.At() != nullptr) {
      // Frames that each carry their sub-channel or error field: the track's stretch of the
      // request is read from the image at once and handed out frame by frame, rather than one
      // image read a frame. Where that read fails, each frame is read alone, to fail where it did.
      if (lba >= stagedEnd) {
        stagedFirst = lba;
        stagedEnd = std::min(end, track.end);
        const std::size_t bytes = static_cast<std::size_t>(stagedEnd - lba) * kFrameBytes;
        if (staged.size() < bytes) staged.resize(bytes);
        if (disc.ReadStream(audioOffset, staged.data(), bytes)) {
          damage.Corrupt(audioOffset, staged.data(), static_cast<std::uint32_t>(bytes));
        } else {
          stagedEnd = lba;
        }
      }
      if (lba < stagedEnd) {
        cursor.Put(staged.data() + static_cast<std::size_t>(lba - stagedFirst) * kFrameBytes,
                   static_cast<std::uint32_t>(kFrameBytes));
      } else {
        read = PutAudio(disc, damage, audioOffset, 1, cursor);
      }
    } else if (track.IsAudio() && request.audioUserData) {
      read = PutAudio(disc, damage, audioOffset, static_cast<std::uint32_t>(run), cursor);
    } else if (!track.IsAudio()) {
      read = PutDataFrame(disc, lba, request.dataFields, cursor);
    }
    if (!read) return Outcome::Fail(sense::kUnrecoveredReadError, cursor.Written());
    PutErrorField(damage, state.profile.c2Quality, track, audioOffset, request.errorFieldBytes, cursor);
    const SubChannelData sub = SubChannelOfFrame(disc, state.faults.Plan(), lba, request.subChannel);
    cursor.Put(sub.bytes.data(), sub.length);
    lba += run;
    if (!source.cached) state.head = lba;
  }
  if (!source.cached) RefillCache(state, source, request.lba, end);
  Outcome outcome = source.badFrame ? Outcome::Fail(source.failure, cursor.Written()) : Outcome::Good(cursor.Written());
  outcome.servedFromCache = source.cached;
  return outcome;
}

}  // namespace pelorin::emulator
