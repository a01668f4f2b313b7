/*
 * Builds disc images, generated from a layout or read from a CUE sheet, and answers questions
 * about them by disc address. A layout is validated in full first, then laid out with a running
 * address that yields tracks and segments in rising order. The lookups are binary searches that
 * depend on this order. Reading treats the disc as a byte stream with 2352 bytes to an address,
 * and fills each stretch from its source: zeros, a BIN file or a frame generator.
 */
#include "emulator/disc/disc_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cd/frame_sizes.h"
#include "emulator/disc/bin_file.h"
#include "emulator/disc/cd_text_packs.h"
#include "emulator/disc/cue_sheet.h"
#include "emulator/disc/synthetic_frames.h"

namespace pelorin::emulator {
namespace {

// Rounds down where plain division rounds toward zero, for a positive divisor. Byte -1 has to be
// in frame -1, at byte 2351 of it; -1 / 2352 alone would give frame 0.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// A null error is allowed for callers that need no reason.
bool Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

bool CarriesText(const TextFields& text) {
  return CdTextCanCarry(text.title) && CdTextCanCarry(text.performer) && CdTextCanCarry(text.songwriter);
}

// Adds up the lead-out as Synthetic advances its address: session gap, pregap, then frames. The
// sum has 64 bits and is tested after each track, so Synthetic can work with 32-bit addresses.
bool ValidLayout(const SyntheticLayout& layout, std::string* error) {
  if (layout.tracks.empty() || layout.tracks.size() > 99) return Fail(error, "a disc holds 1 to 99 tracks");
  int session = 1;
  std::int64_t leadOut = 0;
  for (const auto& track : layout.tracks) {
    if (track.frames <= 0) return Fail(error, "every track needs at least one frame");
    if (track.pregapFrames < 0) return Fail(error, "a pregap cannot be negative");
    const bool first = &track == &layout.tracks.front();
    // Sessions 1, 1, 2 pass; 1, 3 and 1, 2, 1 do not, nor does a first track in session 2.
    if (track.session != session && (first || track.session != session + 1)) {
      return Fail(error, "sessions start at 1 and go up one at a time");
    }
    if (track.session != session) leadOut += kSessionGapFrames;
    session = track.session;
    leadOut += std::int64_t{track.pregapFrames} + track.frames;
    if (leadOut > kLastLeadOut) {
      return Fail(error, "the disc would end past frame " + std::to_string(kLastLeadOut));
    }
    if (!track.isrc.empty() && !IsIsrc(track.isrc)) return Fail(error, "bad ISRC '" + track.isrc + "'");
    // These entries are numbered from INDEX 02, so 98 of them end at INDEX 99.
    if (track.laterIndexFrames.size() > 98) return Fail(error, "a track holds at most INDEX 99");
    for (std::size_t i = 0; i < track.laterIndexFrames.size(); ++i) {
      // Counted from the track's INDEX 01, not from its pregap.
      const std::int32_t at = track.laterIndexFrames[i];
      if (at < 1 || at >= track.frames || (i > 0 && at <= track.laterIndexFrames[i - 1])) {
        return Fail(error, "a track's later indexes begin inside it, after INDEX 01 and each after the one before");
      }
    }
    if (!CarriesText(track.text)) return Fail(error, "a track's text has a character CD-Text cannot carry");
  }
  if (!layout.metadata.catalog.empty() && !IsCatalogNumber(layout.metadata.catalog)) {
    return Fail(error, "bad catalog number '" + layout.metadata.catalog + "'");
  }
  if (!CarriesText(layout.metadata.text)) return Fail(error, "the disc's text has a character CD-Text cannot carry");
  return true;
}

}  // namespace

// The control bits of the Q sub-channel. A data track that may be copied gives 0x04 | 0x02 = 0x06.
std::uint8_t Track::Control() const {
  std::uint8_t control = 0;
  if (preEmphasis) control |= 0x01;
  if (copyPermitted) control |= 0x02;
  if (!IsAudio()) control |= 0x04;
  if (fourChannel) control |= 0x08;
  return control;
}

// The last mark at or before lba wins, so the marks have to be in rising order. With a start of
// 1000 and marks 2 at 1500 and 3 at 2000, address 1700 is in index 2 and 999 in index 0. The
// track's end is not tested.
int Track::IndexAt(std::int32_t lba) const {
  if (lba < start) return 0;
  int index = 1;
  for (const IndexMark& mark : laterIndexes) {
    if (mark.lba <= lba) index = mark.number;
  }
  return index;
}

std::shared_ptr<const DiscImage> DiscImage::Synthetic(const SyntheticLayout& layout, std::string* error) {
  if (!ValidLayout(layout, error)) return nullptr;
  std::vector<Track> tracks;
  std::vector<FrameSegment> segments;
  std::int32_t lba = 0;
  int number = 1;
  for (const auto& spec : layout.tracks) {
    // The gap gets neither a track nor a segment: TrackAt finds nothing there and ReadStream gives
    // zeros.
    if (!tracks.empty() && spec.session != tracks.back().session) lba += kSessionGapFrames;
    Track track;
    track.number = number++;
    track.mode = spec.data ? TrackMode::Mode1 : TrackMode::Audio;
    track.session = spec.session;
    track.copyPermitted = spec.copyPermitted;
    track.preEmphasis = spec.preEmphasis;
    track.isrc = spec.isrc;
    track.text = spec.text;
    track.pregapStart = lba;
    if (spec.pregapFrames > 0) {
      segments.push_back({.kind = FrameSegment::Kind::Silence, .first = lba, .frames = spec.pregapFrames});
    }
    lba += spec.pregapFrames;
    track.start = lba;
    segments.push_back({.kind = spec.data ? FrameSegment::Kind::SyntheticData : FrameSegment::Kind::SyntheticAudio,
                        .first = lba,
                        .frames = spec.frames,
                        .seed = layout.seed,
                        .trackNumber = track.number});
    for (std::size_t i = 0; i < spec.laterIndexFrames.size(); ++i) {
      // Runs before lba moves on, while it is still the track's start. With a start of 150, a
      // first entry of 300 becomes INDEX 02 at address 450.
      track.laterIndexes.push_back({.number = static_cast<int>(i) + 2, .lba = lba + spec.laterIndexFrames[i]});
    }
    lba += spec.frames;
    track.end = lba;
    tracks.push_back(track);
  }
  if (const std::string tooLarge = CdTextTooLarge(layout.metadata.text, tracks); !tooLarge.empty()) {
    Fail(error, tooLarge);
    return nullptr;
  }
  // The file list is empty because none of the segments made here is of kind File.
  return std::make_shared<const DiscImage>(std::move(tracks), std::move(segments),
                                           std::vector<std::unique_ptr<BinFile>>(), layout.recordable,
                                           layout.metadata);
}

std::shared_ptr<const DiscImage> DiscImage::FromCueSheet(const std::string& path, std::string& error) {
  return ParseCueSheet(path, error);
}

std::shared_ptr<const DiscImage> DiscImage::Sample() {
  SyntheticLayout layout;
  layout.seed = 2352;
  // The tracks last 200 seconds, and the pregaps of the second and fourth add 3.
  layout.tracks = {
      {.frames = 40 * kFramesPerSecond},
      {.frames = 35 * kFramesPerSecond, .copyPermitted = true, .pregapFrames = 2 * kFramesPerSecond},
      {.frames = 50 * kFramesPerSecond},
      {.frames = 30 * kFramesPerSecond, .copyPermitted = true, .pregapFrames = kFramesPerSecond},
      {.frames = 45 * kFramesPerSecond},
  };
  return Synthetic(layout);
}

// Takes the parts over as they are. Tracks and segments have to be sorted by address without
// overlap, and each fileIndex has to fit the list of files.
DiscImage::DiscImage(std::vector<Track> tracks, std::vector<FrameSegment> segments,
                     std::vector<std::unique_ptr<BinFile>> files, bool recordable, DiscMetadata metadata)
    : tracks_(std::move(tracks)),
      segments_(std::move(segments)),
      files_(std::move(files)),
      recordable_(recordable),
      metadata_(std::move(metadata)) {}

// Defined here, where BinFile is a complete type, as deleting through its unique_ptr requires.
DiscImage::~DiscImage() = default;

// Finds the last track whose pregap begins at or before lba, then checks that lba is before its
// end. The result is null ahead of the first track, in a session gap and from the end of the last
// track on.
const Track* DiscImage::TrackAt(std::int32_t lba) const {
  const auto after = std::upper_bound(tracks_.begin(), tracks_.end(), lba,
                                      [](std::int32_t value, const Track& track) { return value < track.pregapStart; });
  if (after == tracks_.begin()) return nullptr;
  const Track& track = *(after - 1);
  return lba < track.end ? &track : nullptr;
}

// Gives the segment that holds lba, else the next one, else null. Returning the next one tells
// ReadStream how far the zeros of a gap reach.
const FrameSegment* DiscImage::SegmentAtOrAfter(std::int32_t lba) const {
  auto after = std::upper_bound(segments_.begin(), segments_.end(), lba,
                                [](std::int32_t value, const FrameSegment& segment) { return value < segment.first; });
  if (after != segments_.begin() && lba < (after - 1)->first + (after - 1)->frames) return &*(after - 1);
  return after == segments_.end() ? nullptr : &*after;
}

// Offsets count from address 0 and may be negative; what lies outside the segments reads as zeros.
// On false, dest may already be partly filled.
bool DiscImage::ReadStream(std::int64_t offset, std::uint8_t* dest, std::size_t length) const {
  while (length > 0) {
    const std::int64_t frame = FloorDiv(offset, kFrameBytes);
    const std::int64_t within = offset - frame * kFrameBytes;
    const FrameSegment* segment =
        frame < INT32_MIN || frame > INT32_MAX ? nullptr : SegmentAtOrAfter(static_cast<std::int32_t>(frame));
    const bool inside = segment != nullptr && frame >= segment->first;
    std::int64_t run = 0;  // bytes from offset to the end of this stretch
    if (segment == nullptr) {
      run = static_cast<std::int64_t>(length);
    } else if (!inside) {
      run = static_cast<std::int64_t>(segment->first) * kFrameBytes - offset;
    } else if (segment->kind == FrameSegment::Kind::Silence || segment->kind == FrameSegment::Kind::File) {
      run = static_cast<std::int64_t>(segment->first + segment->frames) * kFrameBytes - offset;
    } else {
      // With offset 4000 and length 2000, the first round is in frame 1 at byte 1648 and copies
      // 704 bytes; the second copies the other 1296 from the start of frame 2.
      run = kFrameBytes - within;  // generated one frame at a time
    }
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(run, static_cast<std::int64_t>(length)));

    if (!inside || segment->kind == FrameSegment::Kind::Silence) {
      std::memset(dest, 0, chunk);
    } else if (segment->kind == FrameSegment::Kind::File) {
      // The distance into the segment is added to where the segment begins in its file. If a
      // segment at address 550 begins at file frame 400, address 560 reads file frame 410.
      const std::int64_t fileOffset = segment->fileOffset + (offset - static_cast<std::int64_t>(segment->first) * kFrameBytes);
      if (!files_[static_cast<std::size_t>(segment->fileIndex)]->ReadAt(fileOffset, dest, chunk)) return false;
    } else {
      // The generators fill a whole frame, so it is made here and the part asked for is copied
      // out.
      std::uint8_t generated[kFrameBytes];
      const auto lba = static_cast<std::int32_t>(frame);
      if (segment->kind == FrameSegment::Kind::SyntheticAudio) {
        SynthesizeAudioFrame(segment->seed, segment->trackNumber, lba, generated);
      } else {
        SynthesizeDataFrame(segment->seed, lba, generated);
      }
      std::memcpy(dest, generated + within, chunk);
    }
    dest += chunk;
    offset += static_cast<std::int64_t>(chunk);
    length -= chunk;
  }
  return true;
}

}  // namespace pelorin::emulator
