#include "ripper/disc/cd_text_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ripper/disc/q_subchannel_decoder.h"

namespace pelorin::ripper {
namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kPackBytes = 18;
constexpr std::size_t kTextBytes = 12;
// More text than 256 packs hold is no CD-Text.
constexpr std::size_t kMaxTextOfAKind = 256 * kTextBytes;

std::string* Field(CdTextEntry& entry, std::uint8_t type) {
  switch (type) {
    case 0x80: return &entry.title;
    case 0x81: return &entry.performer;
    case 0x82: return &entry.songwriter;
  }
  return nullptr;
}

}  // namespace

CdText DecodeCdText(std::span<const std::uint8_t> answer) {
  CdText text;
  if (answer.size() < kHeaderBytes) return text;
  // The header's length counts the bytes after its own two.
  const std::size_t announced = static_cast<std::size_t>(answer[0] << 8 | answer[1]);
  const std::size_t end = std::min(answer.size(), announced + 2);
  // Each kind's text runs on from pack to pack: the first pack of a kind says whose text it
  // starts with, and each zero byte moves on to the next track.
  struct Run {
    int track = -1;
    std::string pending;
  };
  std::array<Run, 3> runs{};
  for (std::size_t at = kHeaderBytes; at + kPackBytes <= end; at += kPackBytes) {
    const auto pack = answer.subspan(at, kPackBytes);
    const auto crc = static_cast<std::uint16_t>(pack[16] << 8 | pack[17]);
    if (static_cast<std::uint16_t>(~SubchannelCrc(pack.first(16))) != crc) continue;
    const std::uint8_t type = pack[0];
    const int block = (pack[3] >> 4) & 0x07;
    const bool doubleByte = (pack[3] & 0x80) != 0;
    if (type < 0x80 || type > 0x82 || block != 0 || doubleByte) continue;
    Run& run = runs[type - 0x80];
    // A pack whose track differs from where the run stands starts the run again there: a pack
    // lost to a bad CRC then costs only its own text.
    const int packTrack = pack[1] & 0x7F;
    const int carried = pack[3] & 0x0F;
    if (run.track < 0 || (carried == 0 && packTrack != run.track)) {
      run.track = packTrack;
      run.pending.clear();
    }
    for (std::size_t i = 4; i < 4 + kTextBytes; ++i) {
      const char c = static_cast<char>(pack[i]);
      if (c != '\0') {
        if (run.pending.size() < kMaxTextOfAKind) run.pending += c;
        continue;
      }
      if (run.track <= 99) {
        std::string value = run.pending;
        // A tab alone says "as the track before".
        if (value == "\t" && run.track > 0) {
          const auto before = text.entries.find(run.track - 1);
          value = before != text.entries.end() ? *Field(before->second, type) : std::string();
        }
        if (!value.empty()) *Field(text.entries[run.track], type) = value;
      }
      run.pending.clear();
      ++run.track;
    }
  }
  return text;
}

}  // namespace pelorin::ripper
