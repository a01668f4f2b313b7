// The disc's table of contents exactly as the drive returned it (READ TOC, format 0, LBA
// addresses), decoded only when asked, plus the CD database identifier computed from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pelorin {

class TableOfContents {
 public:
  // A 4-byte header and 100 descriptors of 8 bytes: 99 tracks and the lead-out.
  static constexpr std::uint32_t kReplyBytes = 804;
  static constexpr std::int32_t kDescriptorCount = 100;

  // The area READ TOC fills; clear zeroes it first so that a failed read leaves an empty disc.
  std::uint8_t* GetReplyBuffer(bool clear);

  // The header's first and last track numbers. A disc need not start at 1; the host treats the
  // last number as the number of tracks all the same.
  std::uint8_t FirstTrackNumber() const;
  std::uint16_t LastTrackNumber() const;

  // Tracks are found by the number in their descriptor, wherever the reply put it. The host's
  // number arrives unchecked, so a number that is no track of the disc (outside first to last,
  // or missing from the descriptors) is answered without reading: 0 for a start or a length,
  // false for a flag.

  // First to last; last + 1 is the lead-out.
  std::int32_t TrackStartFrame(std::int32_t number) const;
  // First to last.
  std::int32_t TrackLengthFrames(std::int32_t number) const;
  bool IsTrackAudio(std::int32_t number) const;
  bool IsTrackCopyProhibited(std::int32_t number) const;
  bool HasPreEmphasis(std::int32_t number) const;
  bool HasFourChannels(std::int32_t number) const;

  // Upper-case hexadecimal without leading zeros.
  std::string ComputeDiscId() const;

 private:
  bool HasTrack(std::int32_t number) const;
  // The first descriptor carrying the number; null when none does.
  const std::uint8_t* FindDescriptor(std::uint8_t number) const;
  // The CONTROL nibble of a track of the disc; nothing when it is no track.
  std::optional<std::uint8_t> Control(std::int32_t number) const;

  std::array<std::uint8_t, kReplyBytes> reply_{};
};

}  // namespace pelorin
