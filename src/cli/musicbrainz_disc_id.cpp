#include "cli/musicbrainz_disc_id.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "cli/sha1.h"

namespace pelorin::cli {
namespace {

constexpr std::int32_t kProgramAreaOffset = 150;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
constexpr char kPad = '-';

void AddHex(Sha1& sha, std::uint32_t value, int digits) {
  char text[9] = {};
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  sha.Add({reinterpret_cast<const std::uint8_t*>(text), static_cast<std::size_t>(digits)});
}

std::string Base64(const Sha1::Digest& digest) {
  std::string out;
  for (std::size_t i = 0; i < digest.size(); i += 3) {
    const std::size_t have = std::min<std::size_t>(3, digest.size() - i);
    std::uint32_t group = std::uint32_t{digest[i]} << 16;
    if (have > 1) group |= std::uint32_t{digest[i + 1]} << 8;
    if (have > 2) group |= digest[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= have ? kAlphabet[(group >> (18 - 6 * k)) & 0x3Fu] : kPad;
    }
  }
  return out;
}

// An address whose offset no disc can have gives no identifier rather than a wrapped one.
bool ToOffset(std::int64_t frame, std::int32_t& offset) {
  const std::int64_t value = frame + kProgramAreaOffset;
  if (value < 0 || value > INT32_MAX) return false;
  offset = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

std::optional<MusicBrainzToc> MusicBrainzTocOf(const DiscLayout& disc) {
  const int last = disc.LastAudioTrack();
  if (last == 0) return std::nullopt;
  MusicBrainzToc toc;
  toc.firstTrack = disc.tracks.front().number;
  toc.lastTrack = last;
  // Wide arithmetic: the addresses are the drive's, and a garbled table may hold any 32-bit value.
  std::int64_t leadOut = disc.leadOut;
  std::int64_t lastAudioStart = 0;
  for (const auto& track : disc.tracks) {
    if (track.number > last) {
      // An image of one session may put its data track right after the audio, without the
      // gap; the audio then ends where the data begins.
      const std::int64_t sessionEnd = std::int64_t{track.start} - kSessionGapFrames;
      leadOut = sessionEnd > lastAudioStart ? sessionEnd : track.start;
      break;
    }
    lastAudioStart = track.start;
    if (track.number >= 1 && track.number <= 99) {
      if (!ToOffset(track.start, toc.offsets[track.number])) return std::nullopt;
    }
  }
  if (!ToOffset(leadOut, toc.offsets[0])) return std::nullopt;
  return toc;
}

std::string MusicBrainzDiscId(const MusicBrainzToc& toc) {
  Sha1 sha;
  AddHex(sha, static_cast<std::uint32_t>(toc.firstTrack), 2);
  AddHex(sha, static_cast<std::uint32_t>(toc.lastTrack), 2);
  for (const std::int32_t offset : toc.offsets) AddHex(sha, static_cast<std::uint32_t>(offset), 8);
  return Base64(sha.Finish());
}

}  // namespace pelorin::cli
