// The disc's table of contents exactly as the drive returned it (READ TOC, format 0, LBA
// addresses), decoded only when asked, plus the CD database identifier computed from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pelorin {

class TableOfContents {
 public:
  // A 4-byte header and 100 descriptors of 8 bytes: 99 tracks and the lead-out.
  static constexpr std::uint32_t kReplyBytes = 804;
  static constexpr std::int32_t kDescriptorCount = 100;

  // The area READ TOC fills; clear zeroes it first so that a failed read leaves an empty disc.
  std::uint8_t* GetReplyBuffer(bool clear);

  // The last track number of the header; the host treats it as the number of tracks.
  std::uint16_t LastTrackNumber() const;

  // Tracks are addressed by descriptor position (1 = first descriptor), not by the number stored
  // in the descriptor. The host's number arrives unchecked, so every position outside the area
  // is answered without reading: 0 for a start or a length, false for a flag.

  // Positions 1 to 100; last + 1 is the lead-out.
  std::int32_t TrackStartFrame(std::int32_t position) const;
  // Positions 1 to 99.
  std::int32_t TrackLengthFrames(std::int32_t position) const;
  // Positions 1 to the last track number (and at most 100).
  bool IsTrackAudio(std::int32_t position) const;
  bool IsTrackCopyProhibited(std::int32_t position) const;

  // Upper-case hexadecimal without leading zeros.
  std::string ComputeDiscId() const;

 private:
  std::uint8_t FirstTrackNumber() const;
  bool HasTrack(std::int32_t position) const;
  // Only for positions that HasTrack accepts.
  std::uint8_t Control(std::int32_t position) const;

  std::array<std::uint8_t, kReplyBytes> reply_{};
};

}  // namespace pelorin
