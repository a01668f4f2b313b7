#include "ripper/offset/offset_search.h"

#include <algorithm>

#include "cd/frame_sizes.h"
#include "drive/cd_drive.h"
#include "ripper/offset/read_window.h"

namespace pelorin::ripper {
namespace {

// The control's own largest block: 63504 bytes, inside the 64 KiB that every transport moves.
constexpr std::int32_t kFramesPerRead = 27;

// The position among the disc's audio tracks, from 0, that the database's answer lists it at.
int AudioIndexOf(const DiscLayout& disc, int number) {
  int index = 0;
  for (const TrackEntry& track : disc.tracks) {
    if (track.number == number) return index;
    if (track.audio) ++index;
  }
  return -1;
}

struct MarginRead {
  std::vector<std::uint8_t> audio;
  std::int32_t firstFrame = 0;  // of the audio
};

// The frames [first, end) in reads of up to kFramesPerRead, each frame asked for once. Near the
// disc's edges a drive that does not overread refuses what its offset takes off the disc; those
// frames are only room for the search, so they are read one at a time there, and the audio
// starts after the last refused one before the disc's audio, or ends at the first one after it.
Result<MarginRead> ReadWithRoom(CDDrive& drive, std::int32_t first, std::int32_t end, std::int32_t room,
                                FrameRange edges, int trackNumber, int& reads) {
  MarginRead read;
  read.firstFrame = first;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kFramesPerRead) * kFrameBytes);
  const std::int32_t frontRoomEnd = edges.start + room;
  const std::int32_t backRoomStart = edges.end - room;
  for (std::int32_t at = first; at < end;) {
    const bool inRoom = at < frontRoomEnd || at >= backRoomStart;
    std::int32_t stop = std::min(end, at + (inRoom ? 1 : kFramesPerRead));
    if (at < backRoomStart && stop > backRoomStart) stop = backRoomStart;
    const auto frames = static_cast<std::uint32_t>(stop - at);
    const auto bytes = frames * static_cast<std::uint32_t>(kFrameBytes);
    ++reads;
    if (drive.ReadFrames(at, frames, block.data(), bytes) != cdNoError) {
      if (at < frontRoomEnd && read.audio.empty()) {
        read.firstFrame = stop;
      } else if (at >= backRoomStart) {
        break;
      } else {
        return Result<MarginRead>::Fail("the drive could not read frames " + std::to_string(at) + " to " +
                                        std::to_string(stop) + " of track " + std::to_string(trackNumber));
      }
    } else {
      read.audio.insert(read.audio.end(), block.begin(), block.begin() + bytes);
    }
    at = stop;
  }
  return read;
}

}  // namespace

std::vector<int> TracksForOffsetSearch(const DiscLayout& disc, const AccurateRipResponse& response, int count) {
  const int first = disc.FirstAudioTrack();
  const int last = disc.LastAudioTrack();
  std::vector<int> inside;
  std::vector<int> ends;
  for (const TrackEntry& track : disc.tracks) {
    if (!track.audio || track.length <= 0) continue;
    if (EntriesOfTrack(response, AudioIndexOf(disc, track.number)).empty()) continue;
    (track.number == first || track.number == last ? ends : inside).push_back(track.number);
  }
  inside.insert(inside.end(), ends.begin(), ends.end());
  if (static_cast<int>(inside.size()) > count) inside.resize(static_cast<std::size_t>(count));
  return inside;
}

Result<OffsetSearchResult> SearchDriveOffset(CDDrive& drive, const DiscLayout& disc,
                                             const AccurateRipResponse& response, std::int32_t maxOffset) {
  using Answer = Result<OffsetSearchResult>;
  OffsetSearchResult result;
  result.tracks = TracksForOffsetSearch(disc, response, kOffsetSearchTracks);
  if (result.tracks.empty()) return Answer::Fail("the database has no submissions for any audio track of the disc");
  if (!drive.PrepareAudioRead()) return Answer::Fail("the drive is not ready to read audio");
  const int audioTracks = static_cast<int>(
      std::count_if(disc.tracks.begin(), disc.tracks.end(), [](const TrackEntry& track) { return track.audio; }));
  result.tracksNeeded = std::min(audioTracks, 2);

  const FrameRange edges = AudioFramesOf(disc);
  const std::int32_t room = (maxOffset + kSamplesPerFrame - 1) / kSamplesPerFrame;
  // Each track with its room either side; neighbours' rooms overlap, so the stretches are
  // joined and each frame is read once.
  std::vector<FrameRange> stretches;
  for (const int number : result.tracks) {
    const TrackEntry& track = *disc.Find(number);
    stretches.push_back({std::max(edges.start, track.start - room), std::min(edges.end, track.start + track.length + room)});
  }
  std::sort(stretches.begin(), stretches.end(), [](const FrameRange& x, const FrameRange& y) { return x.start < y.start; });
  std::vector<FrameRange> joined;
  for (const FrameRange& stretch : stretches) {
    if (!joined.empty() && stretch.start <= joined.back().end) {
      joined.back().end = std::max(joined.back().end, stretch.end);
    } else {
      joined.push_back(stretch);
    }
  }
  std::vector<MarginRead> reads;
  for (const FrameRange& stretch : joined) {
    const TrackEntry* first = nullptr;
    for (const int number : result.tracks) {
      const TrackEntry* track = disc.Find(number);
      if (track->start >= stretch.start && track->start < stretch.end && (first == nullptr || track->start < first->start)) {
        first = track;
      }
    }
    auto read = ReadWithRoom(drive, stretch.start, stretch.end, room, edges, first->number, result.reads);
    if (!read.Ok()) return Answer::Fail(read.Error());
    reads.push_back(std::move(*read));
  }

  for (const int number : result.tracks) {
    const TrackEntry& track = *disc.Find(number);
    std::size_t k = 0;
    while (k + 1 < joined.size() && joined[k].end <= track.start) ++k;
    const MarginRead& read = reads[k];
    // A track whose first frames a refused room cut off is searched at the offsets whose
    // counted samples the audio still holds.
    const OffsetSearchTrack searched{.audio = read.audio,
                                     .trackStart = std::int64_t{track.start - read.firstFrame} * kSamplesPerFrame,
                                     .trackSamples = static_cast<std::uint32_t>(track.length) * kSamplesPerFrame,
                                     .firstAudioTrack = number == disc.FirstAudioTrack(),
                                     .lastAudioTrack = number == disc.LastAudioTrack()};
    result.matches.push_back({number, FindOffsetMatches(searched, EntriesOfTrack(response, AudioIndexOf(disc, number)),
                                                         maxOffset)});
  }
  result.agreed = AgreeOnOffsets(result.matches, result.tracksNeeded);
  return result;
}

}  // namespace pelorin::ripper
