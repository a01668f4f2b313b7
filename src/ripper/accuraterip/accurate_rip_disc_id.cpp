#include "ripper/accuraterip/accurate_rip_disc_id.h"

#include <cinttypes>
#include <cstdio>

#include "drive/frame_math.h"

namespace pelorin::ripper {
namespace {

// The freedb identifier counts from the start of the lead-in, two seconds before frame 0.
constexpr std::int32_t kLeadInFrames = 150;

// The same arithmetic as the control's GetMediaCDDBID, which works on the drive's raw reply and
// so cannot be handed a layout: digit sums of every track's start second, the playing time in
// seconds, the number of tracks. Unsigned sums wrap as the control's do on a garbled table.
std::uint32_t FreedbDiscId(const DiscLayout& disc) {
  std::uint32_t digitSum = 0;
  for (const auto& track : disc.tracks) {
    digitSum += static_cast<std::uint32_t>(
        DigitSum(FramesToSeconds(static_cast<std::int32_t>(static_cast<std::uint32_t>(track.start) + kLeadInFrames))));
  }
  // The lead-in cancels out of a difference (150 frames are exactly two seconds).
  const std::int32_t playingSeconds = FramesToSeconds(disc.leadOut) - FramesToSeconds(disc.tracks.front().start);
  return ((digitSum % 255) << 24) | (static_cast<std::uint32_t>(playingSeconds) << 8) |
         static_cast<std::uint32_t>(disc.tracks.size());
}

}  // namespace

std::string AccurateRipDiscId::Path() const {
  char text[80];
  std::snprintf(text, sizeof text, "%x/%x/%x/dBAR-%03d-%08" PRIx32 "-%08" PRIx32 "-%08" PRIx32 ".bin",
                static_cast<unsigned>(id1 & 0xF), static_cast<unsigned>((id1 >> 4) & 0xF),
                static_cast<unsigned>((id1 >> 8) & 0xF), audioTracks, id1, id2, cddb);
  return text;
}

std::optional<AccurateRipDiscId> AccurateRipDiscIdOf(const DiscLayout& disc) {
  AccurateRipDiscId id;
  // Addresses are summed as unsigned words: the ids are defined modulo 2^32, and a garbled
  // table must wrap rather than overflow.
  const auto leadOut = static_cast<std::uint32_t>(disc.leadOut);
  for (const auto& track : disc.tracks) {
    if (!track.audio) continue;
    ++id.audioTracks;
    const auto start = static_cast<std::uint32_t>(track.start);
    id.id1 += start;
    // A track at 0 counts as 1, so that the first track's position still weighs in.
    id.id2 += (start == 0 ? 1u : start) * static_cast<std::uint32_t>(id.audioTracks);
  }
  if (id.audioTracks == 0) return std::nullopt;
  id.id1 += leadOut;
  id.id2 += leadOut * static_cast<std::uint32_t>(id.audioTracks + 1);
  id.cddb = FreedbDiscId(disc);
  return id;
}

}  // namespace pelorin::ripper
