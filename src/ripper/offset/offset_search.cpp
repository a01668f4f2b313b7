#include "ripper/offset/offset_search.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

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

// A stretch's audio, held aside while it goes by for the v2 sums of the few corrections whose
// v1 matches: in an unnamed temporary file, so that a track of any length costs no memory,
// else (no temporary file to be had) in memory.
class HeldAudio {
 public:
  HeldAudio() : file_(std::tmpfile()) {}
  ~HeldAudio() {
    if (file_ != nullptr) std::fclose(file_);
  }
  HeldAudio(const HeldAudio&) = delete;
  HeldAudio& operator=(const HeldAudio&) = delete;

  bool Append(std::span<const std::uint8_t> bytes) {
    if (file_ == nullptr) {
      memory_.insert(memory_.end(), bytes.begin(), bytes.end());
      return true;
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  bool Read(std::int64_t firstSample, std::span<std::uint8_t> into) {
    const auto at = static_cast<std::size_t>(firstSample) * 4;
    if (file_ == nullptr) {
      if (at + into.size() > memory_.size()) return false;
      std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(at), into.size(), into.begin());
      return true;
    }
    return std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fread(into.data(), 1, into.size(), file_) == into.size();
  }

 private:
  std::FILE* file_;
  std::vector<std::uint8_t> memory_;
};

// The frames [first, end) in reads of up to kFramesPerRead, each frame asked for once, each read
// handed to `take` as it comes. Near the disc's edges a drive that does not overread refuses
// what its offset takes off the disc; those frames are only room for the search, so they are
// read one at a time there, and the audio starts after the last refused one before the disc's
// audio (`begins` is told the frame before the first audio is taken), or ends at the first one
// after it.
Result<Done> ReadWithRoom(CDDrive& drive, std::int32_t first, std::int32_t end, std::int32_t room, FrameRange edges,
                          int trackNumber, int& reads, const std::function<void(std::int32_t)>& begins,
                          const std::function<void(std::span<const std::uint8_t>)>& take) {
  std::int32_t firstFrame = first;
  bool begun = false;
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
      if (at < frontRoomEnd && !begun) {
        firstFrame = stop;
      } else if (at >= backRoomStart) {
        break;
      } else {
        return Result<Done>::Fail("the drive could not read frames " + std::to_string(at) + " to " +
                                  std::to_string(stop) + " of track " + std::to_string(trackNumber));
      }
    } else {
      if (!std::exchange(begun, true)) begins(firstFrame);
      take({block.data(), bytes});
    }
    at = stop;
  }
  if (!begun) begins(firstFrame);
  return Done{};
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
  // Each stretch goes by once: every track in it is searched as its audio arrives, and only
  // the temporary file holds the audio, for the v2 sums of the offsets that match.
  std::map<int, std::vector<OffsetMatch>> found;
  for (const FrameRange& stretch : joined) {
    std::vector<const TrackEntry*> inside;
    for (const int number : result.tracks) {
      const TrackEntry* track = disc.Find(number);
      if (track->start >= stretch.start && track->start < stretch.end) inside.push_back(track);
    }
    const TrackEntry* first =
        *std::min_element(inside.begin(), inside.end(), [](const TrackEntry* x, const TrackEntry* y) { return x->start < y->start; });
    HeldAudio held;
    bool holding = true;
    std::vector<StreamedOffsetSearch> searches;
    // A track whose first frames a refused room cut off is searched at the offsets whose
    // counted samples the audio still holds.
    const auto begins = [&](std::int32_t firstFrame) {
      for (const TrackEntry* track : inside) {
        searches.emplace_back(std::int64_t{track->start - firstFrame} * kSamplesPerFrame,
                              static_cast<std::uint32_t>(track->length) * kSamplesPerFrame,
                              track->number == disc.FirstAudioTrack(), track->number == disc.LastAudioTrack(),
                              EntriesOfTrack(response, AudioIndexOf(disc, track->number)), maxOffset);
      }
    };
    const auto take = [&](std::span<const std::uint8_t> audio) {
      holding = holding && held.Append(audio);
      for (StreamedOffsetSearch& search : searches) search.Add(audio);
    };
    if (auto read = ReadWithRoom(drive, stretch.start, stretch.end, room, edges, first->number, result.reads, begins, take);
        !read.Ok()) {
      return Answer::Fail(read.Error());
    }
    if (!holding) return Answer::Fail("the audio read cannot be held aside to be searched");
    bool readBack = true;
    for (std::size_t k = 0; k < inside.size(); ++k) {
      found[inside[k]->number] = searches[k].Matches([&](std::int64_t from, std::span<std::uint8_t> into) {
        readBack = held.Read(from, into) && readBack;
      });
    }
    if (!readBack) return Answer::Fail("the audio held aside to be searched cannot be read back");
  }
  for (const int number : result.tracks) result.matches.push_back({number, found[number]});
  result.agreed = AgreeOnOffsets(result.matches, result.tracksNeeded);
  return result;
}

}  // namespace pelorin::ripper
