// What a rip will write: one file per track asked for (or one for a frame range), each with its
// frames and its path inside the output folder. Planned before anything is written, so a bad
// track or range is refused while the folder is still untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_tags.h"
#include "ripper/disc/frame_range.h"
#include "ripper/offset/read_window.h"
#include "ripper/output/audio_format.h"
#include "ripper/output/name_pattern.h"
#include "ripper/result.h"

namespace pelorin::ripper {

// In a request's tracks, after a number: every audio track of the disc after that one too.
inline constexpr int kToTheLastTrack = -1;
// In a request's tracks: the audio before the disc's first track, which some discs hide in its
// pregap. It is ripped only when asked for, as file number 0.
inline constexpr int kHiddenTrack = 0;

struct RipRequest {
  std::vector<int> tracks;           // empty: every audio track; see kToTheLastTrack
  std::optional<FrameRange> range;   // instead of tracks
  std::filesystem::path outDir;
  NamePattern name;                  // the tracks' names, folders inside outDir included
  NamePattern records = NamePattern::Records();  // the cue sheet's, the log's and the playlist's
  DiscTags tags{};                   // what the names may say of each track
  AudioFormat format = AudioFormat::Wav;   // what the reads are written into
  // Written from the settled files of `format` once the passes are done, so that they hold the
  // mended audio: each format's files then go into a folder of their own named after it.
  std::vector<AudioFormat> alsoFormats{};
  bool picture = true;               // the page that draws the rip, beside the log
};

struct PlannedFile {
  int number = 0;                    // the track, or 1 for a range
  std::int32_t start = 0;
  std::int32_t end = 0;              // first frame not extracted
  std::string name{};                // inside the folder: folders below it and the file, joined by '/'
  std::filesystem::path path{};      // absolute
  // Where it is written while it is ripped: a temporary name of its own beside the path
  // (output/temporary_names.h); empty in plans made by hand, which write under the kept name.
  std::filesystem::path working{};
  bool copyPermitted = false;
  bool fourChannels = false;
  // Only whole tracks get AccurateRip checksums; these say which of its skips apply.
  bool wholeTrack = false;
  bool hiddenTrack = false;          // the frames before the first track (number 0)
  bool firstAudioTrack = false;
  bool lastAudioTrack = false;
  // How its frames are read through the drive's offset; PlaceReads sets it.
  ReadWindow window{};

  std::uint32_t Frames() const { return static_cast<std::uint32_t>(end - start); }
  // A track of the disc, hidden or not, whose tags and name may say what is known of it; a range
  // of frames is named by its number alone.
  bool OfATrack() const { return wholeTrack || hiddenTrack; }
};

struct RipPlan {
  std::vector<PlannedFile> files;
  DiscTags tags{};                   // what the files are tagged with
  std::filesystem::path folder{};    // absolute: the rip's folder, where its lock lies
  std::filesystem::path cueSheet;    // absolute, inside the folder, named by the records' pattern
  std::filesystem::path playlist{};  // beside the cue sheet
  std::filesystem::path log{};       // beside the cue sheet
  ReadOffsetChoice readOffset{};     // what every read of the rip is moved by; PlaceReads sets it
};

// A file's path as a sheet or a playlist in `folder` names it: from there, with '/' between
// folders; its name in the rip's folder when `folder` is empty.
std::string NameFrom(const std::filesystem::path& folder, const PlannedFile& file);

// The folders inside the rip's folder that its files and records go into, each as a path
// relative to it, parents before their children; the rip's folder itself is not among them.
std::vector<std::filesystem::path> PlannedSubfolders(const RipPlan& plan);

// The files, each read through `offset` (PlaceReads).
Result<RipPlan> PlanRip(const DiscLayout& disc, const RipRequest& request, const ReadOffsetChoice& offset = {});

// Sets how every file of the plan is read through the offset; fails, naming the file, when one
// of its reads would have to reach past the disc's edges that the drive cannot read.
Result<RipPlan> PlaceReads(RipPlan plan, const DiscLayout& disc, const ReadOffsetChoice& offset);

}  // namespace pelorin::ripper
