// A disc in the virtual drive: its tracks and a stream of raw 2352-byte frames.
// Addresses are LBAs with frame 0 the first frame of the program area. The frames come from
// BIN files read on demand, from generated silence, or from a deterministic generator, so
// a 74-minute image costs no more memory than a short one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emulator/disc/disc_metadata.h"

namespace pelorin::emulator {

class BinFile;

// Lead-out of one session plus lead-in of the next, as the TOC of a multi-session disc shows it.
inline constexpr std::int32_t kSessionGapFrames = 11400;
// The last frame a disc may end at: addresses are signed 32-bit, and their MSF forms add the 150
// frames before the program area.
inline constexpr std::int32_t kLastLeadOut = INT32_MAX - 150;

enum class TrackMode : std::uint8_t { Audio, Mode1 };

// An index past INDEX 01 of a track (INDEX 02 to 99): where it starts.
struct IndexMark {
  int number = 0;
  std::int32_t lba = 0;
};

struct Track {
  int number = 0;
  TrackMode mode = TrackMode::Audio;
  int session = 1;
  std::int32_t pregapStart = 0;  // INDEX 00: the sub-channel already shows this track, index 0
  std::int32_t start = 0;        // INDEX 01: the address the TOC reports
  std::int32_t end = 0;          // first frame after the track's own frames
  bool copyPermitted = false;
  bool preEmphasis = false;
  bool fourChannel = false;
  std::vector<IndexMark> laterIndexes = {};  // in the order they start
  std::string isrc = {};                     // empty when the track has none
  TextFields text = {};

  bool IsAudio() const { return mode == TrackMode::Audio; }
  // The CONTROL nibble of the TOC and the Q sub-channel.
  std::uint8_t Control() const;
  // The index the Q sub-channel shows at a frame of the track: 0 in the pregap.
  int IndexAt(std::int32_t lba) const;
};

// Where the frames of one stretch of the disc come from.
struct FrameSegment {
  enum class Kind : std::uint8_t { Silence, File, SyntheticAudio, SyntheticData };
  Kind kind = Kind::Silence;
  std::int32_t first = 0;
  std::int32_t frames = 0;
  int fileIndex = -1;            // Kind::File
  std::int64_t fileOffset = 0;   // Kind::File: byte of the segment's first frame
  std::uint32_t seed = 0;        // synthetic kinds
  int trackNumber = 0;           // synthetic kinds
};

struct SyntheticTrack {
  std::int32_t frames = 0;
  bool data = false;             // a MODE1 track instead of audio
  bool copyPermitted = false;
  bool preEmphasis = false;
  std::int32_t pregapFrames = 0; // silent INDEX 00 frames before the track
  int session = 1;               // a new session starts after a gap of kSessionGapFrames
  std::string isrc = {};
  // Where INDEX 02, 03 ... begin, in frames after the track's INDEX 01, growing.
  std::vector<std::int32_t> laterIndexFrames = {};
  TextFields text = {};
};

struct SyntheticLayout {
  std::vector<SyntheticTrack> tracks;
  std::uint32_t seed = 1;        // different seeds give different audio
  bool recordable = false;       // a CD-R answers READ TOC format 4 (ATIP); a pressed disc rejects it
  DiscMetadata metadata = {};
};

class DiscImage {
 public:
  // Tracks numbered from 1, track 1 at LBA 0 (after its pregap). Null, with a reason in *error
  // when given, for a layout no disc can have.
  static std::shared_ptr<const DiscImage> Synthetic(const SyntheticLayout& layout, std::string* error = nullptr);
  // A CUE sheet and the BIN files it names. Null with "sheet:line: reason" when it cannot be used.
  static std::shared_ptr<const DiscImage> FromCueSheet(const std::string& path, std::string& error);
  // The built-in disc of "virtual:sample": five audio tracks, a little over three minutes.
  static std::shared_ptr<const DiscImage> Sample();

  // Used by the two builders above; segments sorted by first frame and not overlapping.
  DiscImage(std::vector<Track> tracks, std::vector<FrameSegment> segments,
            std::vector<std::unique_ptr<BinFile>> files, bool recordable, DiscMetadata metadata);
  ~DiscImage();
  DiscImage(const DiscImage&) = delete;
  DiscImage& operator=(const DiscImage&) = delete;

  const std::vector<Track>& Tracks() const { return tracks_; }
  std::int32_t LeadOut() const { return tracks_.back().end; }
  int Sessions() const { return tracks_.back().session; }
  bool Recordable() const { return recordable_; }
  const DiscMetadata& Metadata() const { return metadata_; }
  // The track whose frames hold the address (its pregap included); null in a session gap,
  // before frame 0 and from the lead-out on.
  const Track* TrackAt(std::int32_t lba) const;

  // Copies bytes of the frame stream, in which frame f starts at byte f * 2352. Bytes outside
  // every segment read as zero. False when a BIN file cannot be read.
  bool ReadStream(std::int64_t offset, std::uint8_t* dest, std::size_t length) const;

 private:
  const FrameSegment* SegmentAtOrAfter(std::int32_t lba) const;

  std::vector<Track> tracks_;
  std::vector<FrameSegment> segments_;
  std::vector<std::unique_ptr<BinFile>> files_;
  bool recordable_ = false;
  DiscMetadata metadata_;
};

}  // namespace pelorin::emulator
