#include "ripper/rip_plan.h"

#include <algorithm>
#include <cstdint>

#include "engine/extraction_types.h"
#include "engine/wav_header.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {
namespace {

// A reason about the tracks asked for, in the ripper's words.
template <class T>
Result<T> RefuseTracks(const std::string& why) {
  return Result<T>::Fail(RequestField::Tracks, "tracks: " + why);
}

// The encoders are handed a WAV header too, so every format stops where a WAV file must.
constexpr std::int64_t kMaxFileFrames = kMaxWavDataBytes / kFrameBytes;

std::string TooLong(std::int64_t frames) {
  return std::to_string(frames) + " frames, more than the " + std::to_string(kMaxFileFrames) + " a WAV file can hold";
}

// "3-" becomes 3 and the audio tracks after it. The list's own numbers were checked against
// each other when it was read; the ones an open end brings in may still meet one of them.
Result<std::vector<int>> ExpandOpenEnds(const DiscLayout& disc, const std::vector<int>& given) {
  std::vector<int> numbers;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] == kToTheLastTrack) continue;
    numbers.push_back(given[i]);
    if (i + 1 >= given.size() || given[i + 1] != kToTheLastTrack) continue;
    // Refused below with the disc's tracks named.
    if (given[i] != kHiddenTrack && disc.Find(given[i]) == nullptr) continue;
    for (const auto& track : disc.tracks) {
      if (track.number <= given[i] || !track.audio) continue;
      if (std::find(given.begin(), given.end(), track.number) != given.end()) {
        return RefuseTracks<std::vector<int>>("track " + std::to_string(track.number) + " is listed twice");
      }
      numbers.push_back(track.number);
    }
  }
  return numbers;
}

// The frames before the first track, when the disc has any and they are audio: the first track's
// pregap, which some discs fill with a track of their own.
Result<PlannedFile> HiddenTrack(const DiscLayout& disc) {
  const TrackEntry* first = disc.tracks.empty() ? nullptr : &disc.tracks.front();
  if (first == nullptr || !first->audio) {
    return RefuseTracks<PlannedFile>("track 0 is the audio before an audio first track, which this disc does not have");
  }
  if (first->start <= 0) {
    return RefuseTracks<PlannedFile>("the disc has no hidden track: track " + std::to_string(first->number) +
                                     " starts at frame 0");
  }
  if (first->start > kMaxFileFrames) return RefuseTracks<PlannedFile>("track 0 has " + TooLong(first->start));
  return PlannedFile{.number = kHiddenTrack,
                     .start = 0,
                     .end = first->start,
                     .copyPermitted = first->copyPermitted,
                     .hiddenTrack = true};
}

}  // namespace

std::string NameFrom(const std::filesystem::path& folder, const PlannedFile& file) {
  if (folder.empty()) return file.name;
  return file.path.lexically_relative(folder).generic_string();
}

std::vector<std::filesystem::path> PlannedSubfolders(const RipPlan& plan) {
  std::vector<std::filesystem::path> folders;
  const auto add = [&](const std::filesystem::path& path) {
    std::filesystem::path inside;
    const std::filesystem::path relative = path.parent_path().lexically_relative(plan.folder);
    for (const auto& part : relative) {
      if (part == ".") continue;
      inside /= part;
      if (std::find(folders.begin(), folders.end(), inside) == folders.end()) folders.push_back(inside);
    }
  };
  for (const PlannedFile& file : plan.files) add(file.path);
  add(plan.cueSheet);
  // Beside the cue sheet, but for a rip of several formats, whose sheets go into each format's folder.
  if (!plan.log.empty()) add(plan.log);
  return folders;
}

Result<RipPlan> PlaceReads(RipPlan plan, const DiscLayout& disc, const ReadOffsetChoice& offset) {
  const AudioEdges edges{AudioFramesOf(disc), offset.overreads};
  for (PlannedFile& file : plan.files) {
    auto window = WindowForOffset({file.start, file.end}, offset.samples, edges);
    if (!window.Ok()) {
      if (!file.OfATrack()) return Result<RipPlan>::Fail(RequestField::Range, "range: " + window.Error());
      return Result<RipPlan>::Fail("track " + std::to_string(file.number) + ": " + window.Error());
    }
    file.window = *window;
  }
  plan.readOffset = offset;
  return plan;
}

Result<RipPlan> PlanRip(const DiscLayout& disc, const RipRequest& request, const ReadOffsetChoice& offset) {
  using Answer = Result<RipPlan>;
  RipPlan plan;
  // Absolute paths: a folder whose name starts with '-' then never reaches an encoder's
  // argument list looking like an option.
  std::error_code ignored;
  // No folder given is the current one.
  std::filesystem::path folder =
      std::filesystem::absolute(request.outDir.empty() ? "." : request.outDir, ignored).lexically_normal();
  if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) folder = folder.parent_path();
  const std::string_view extension = FileExtension(request.format);
  const auto add = [&](PlannedFile file) {
    // A range is no track of the disc: only its number names it.
    file.name = request.name.FileName(file.OfATrack() ? request.tags.FieldsFor(file.number) : NameFields{.track = 1},
                                      extension);
    file.path = folder / file.name;
    file.working = TemporaryPath(file.path);
    plan.files.push_back(std::move(file));
  };

  if (request.range) {
    const std::string range =
        "range " + std::to_string(request.range->start) + ":" + std::to_string(request.range->end);
    if (request.range->end > disc.leadOut) {
      return Answer::Fail(RequestField::Range, range + ": the disc ends at frame " + std::to_string(disc.leadOut));
    }
    const std::int64_t frames = std::int64_t{request.range->end} - request.range->start;
    if (frames > kMaxFileFrames) return Answer::Fail(RequestField::Range, range + ": " + TooLong(frames));
    add({.number = 1, .start = request.range->start, .end = request.range->end});
  } else {
    std::vector<int> numbers = request.tracks;
    if (numbers.empty()) {
      for (const auto& track : disc.tracks) {
        if (track.audio) numbers.push_back(track.number);
      }
      if (numbers.empty()) return Answer::Fail("the disc has no audio tracks");
    }
    auto expanded = ExpandOpenEnds(disc, numbers);
    if (!expanded.Ok()) return Answer::FailAs(expanded);
    numbers = *expanded;
    for (const int number : numbers) {
      if (number == kHiddenTrack) {
        auto hidden = HiddenTrack(disc);
        if (!hidden.Ok()) return Answer::FailAs(hidden);
        add(*hidden);
        continue;
      }
      const TrackEntry* track = disc.Find(number);
      if (track == nullptr) {
        std::string reason = "track " + std::to_string(number) + " is not on the disc";
        if (!disc.tracks.empty()) {
          reason += ", which has tracks " + std::to_string(disc.tracks.front().number) + " to " +
                    std::to_string(disc.tracks.back().number);
        }
        return RefuseTracks<RipPlan>(reason);
      }
      if (!track->audio) return RefuseTracks<RipPlan>("track " + std::to_string(number) + " is a data track");
      // The drive's table may end an audio track a session gap before a data track that follows
      // it directly; such a track has no frames to rip.
      if (track->length <= 0) {
        return RefuseTracks<RipPlan>("track " + std::to_string(number) +
                                     " has no frames (the drive reports a length of " +
                                     std::to_string(track->length) + ")");
      }
      if (track->length > kMaxFileFrames) {
        return RefuseTracks<RipPlan>("track " + std::to_string(number) + " has " + TooLong(track->length));
      }
      // Wide arithmetic: the table is the drive's, and a garbled one may hold any address.
      if (std::int64_t{track->start} + track->length > disc.leadOut) {
        return RefuseTracks<RipPlan>("track " + std::to_string(number) + " runs past the lead-out at frame " +
                            std::to_string(disc.leadOut));
      }
      add({.number = number,
           .start = track->start,
           .end = track->start + track->length,
           .copyPermitted = track->copyPermitted,
           .fourChannels = track->fourChannels,
           .wholeTrack = true,
           .firstAudioTrack = number == disc.FirstAudioTrack(),
           .lastAudioTrack = number == disc.LastAudioTrack()});
    }
  }
  plan.folder = folder;
  const NameFields discFields{.track = 0, .album = request.tags.album, .albumArtist = request.tags.albumArtist,
                              .year = request.tags.date.substr(0, 4), .disc = request.tags.discNumber};
  plan.cueSheet = folder / request.records.FileName(discFields, ".cue");
  plan.playlist = folder / request.records.FileName(discFields, ".m3u");
  plan.log = folder / request.records.FileName(discFields, ".log");
  plan.tags = request.tags;
  // Players show "3 of 12" from the disc's own count when no database gave one.
  if (plan.tags.trackTotal == 0) {
    plan.tags.trackTotal = static_cast<int>(
        std::count_if(disc.tracks.begin(), disc.tracks.end(), [](const TrackEntry& track) { return track.audio; }));
  }
  return PlaceReads(std::move(plan), disc, offset);
}

}  // namespace pelorin::ripper
