#include "emulator/disc/cd_text_packs.h"

#include <algorithm>
#include <array>
#include <optional>

#include "emulator/disc/subcode_crc.h"

namespace pelorin::emulator {
namespace {

struct TextType {
  std::uint8_t code;
  std::string TextFields::*field;
};
constexpr TextType kTextTypes[] = {
    {0x80, &TextFields::title}, {0x81, &TextFields::performer}, {0x82, &TextFields::songwriter}};
constexpr std::uint8_t kSizeInformation = 0x8F;
constexpr std::size_t kSizeInformationPacks = 3;
constexpr std::size_t kTextBytes = 12;
// Sequence numbers of a block are one byte.
constexpr std::size_t kMaxPacks = 256;
constexpr std::uint8_t kIso8859_1 = 0x00;
constexpr std::uint8_t kEnglish = 0x09;

// The ISO 8859-1 form of a UTF-8 text; nothing for a character outside its printable ones, a tab
// among them (in a pack it means "as the track before").
std::optional<std::string> Latin1(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    unsigned code = lead;
    if (lead >= 0x80) {
      // Every character of the set is one or two bytes of UTF-8; longer sequences lie beyond it.
      const bool pair = (lead & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
                        (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80;
      if (!pair) return std::nullopt;
      code = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      if (code < 0x80 || code > 0xFF) return std::nullopt;
      ++i;
    }
    ++i;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return std::nullopt;
    out.push_back(static_cast<char>(code));
  }
  return out;
}

// The strings of one pack type in the order the packs hold them, the disc's first, each with its
// terminating zero: their bytes, and for each byte its track (0: the disc) and its place in
// its string. Empty when no string of the type has a character.
struct TypeStream {
  std::string bytes;
  std::vector<std::uint8_t> track;
  std::vector<std::size_t> place;

  std::size_t Packs() const { return (bytes.size() + kTextBytes - 1) / kTextBytes; }
};

TypeStream StreamOf(const TextType& type, const TextFields& disc, const std::vector<Track>& tracks) {
  TypeStream stream;
  const auto has = [&type](const TextFields& text) { return !(text.*type.field).empty(); };
  if (!has(disc) && std::none_of(tracks.begin(), tracks.end(), [&](const Track& t) { return has(t.text); })) {
    return stream;
  }
  const auto add = [&stream](int track, const std::string& text) {
    const std::string bytes = Latin1(text).value_or(std::string()) + '\0';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      stream.bytes.push_back(bytes[i]);
      stream.track.push_back(static_cast<std::uint8_t>(track));
      stream.place.push_back(i);
    }
  };
  add(0, disc.*type.field);
  for (const Track& track : tracks) add(track.number, track.text.*type.field);
  return stream;
}

std::size_t PackCount(const TextFields& disc, const std::vector<Track>& tracks) {
  std::size_t packs = 0;
  for (const TextType& type : kTextTypes) packs += StreamOf(type, disc, tracks).Packs();
  return packs == 0 ? 0 : packs + kSizeInformationPacks;
}

void AppendPack(std::vector<std::uint8_t>& out, std::uint8_t type, std::uint8_t track, std::uint8_t place,
                const std::uint8_t* text) {
  std::array<std::uint8_t, kCdTextPackBytes> pack = {};
  pack[0] = type;
  pack[1] = track;                                                     // whose the first character is
  pack[2] = static_cast<std::uint8_t>(out.size() / kCdTextPackBytes);  // sequence number
  pack[3] = place;                                                     // block 0, single-byte characters
  std::copy(text, text + kTextBytes, pack.begin() + 4);
  const std::uint16_t crc = SubcodeCrc(pack.data(), 16);
  pack[16] = static_cast<std::uint8_t>(crc >> 8);
  pack[17] = static_cast<std::uint8_t>(crc);
  out.insert(out.end(), pack.begin(), pack.end());
}

}  // namespace

bool CdTextCanCarry(std::string_view text) { return Latin1(text).has_value(); }

std::string CdTextTooLarge(const TextFields& disc, const std::vector<Track>& tracks) {
  const std::size_t packs = PackCount(disc, tracks);
  if (packs <= kMaxPacks) return {};
  return "the CD-Text would take " + std::to_string(packs) + " packs, more than the " + std::to_string(kMaxPacks) +
         " of a block";
}

std::vector<std::uint8_t> CdTextPacks(const TextFields& disc, const std::vector<Track>& tracks) {
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 36> sizeInformation = {};
  for (const TextType& type : kTextTypes) {
    const TypeStream stream = StreamOf(type, disc, tracks);
    for (std::size_t at = 0; at < stream.bytes.size(); at += kTextBytes) {
      std::array<std::uint8_t, kTextBytes> text = {};
      const std::size_t length = std::min(kTextBytes, stream.bytes.size() - at);
      std::copy_n(stream.bytes.begin() + static_cast<std::ptrdiff_t>(at), length, text.begin());
      // Characters of the string that earlier packs hold, 15 standing for "15 or more".
      const auto place = static_cast<std::uint8_t>(std::min<std::size_t>(stream.place[at], 15));
      AppendPack(out, type.code, stream.track[at], place, text.data());
    }
    sizeInformation[4 + (type.code - 0x80)] = static_cast<std::uint8_t>(stream.Packs());
  }
  if (out.empty()) return out;
  sizeInformation[0] = kIso8859_1;
  sizeInformation[1] = static_cast<std::uint8_t>(tracks.front().number);
  sizeInformation[2] = static_cast<std::uint8_t>(tracks.back().number);
  sizeInformation[4 + (kSizeInformation - 0x80)] = kSizeInformationPacks;
  sizeInformation[20] = static_cast<std::uint8_t>(out.size() / kCdTextPackBytes + kSizeInformationPacks - 1);
  sizeInformation[28] = kEnglish;  // of block 0; blocks 1 to 7 are not there
  for (std::size_t part = 0; part < kSizeInformationPacks; ++part) {
    AppendPack(out, kSizeInformation, static_cast<std::uint8_t>(part), 0, sizeInformation.data() + part * kTextBytes);
  }
  return out;
}

}  // namespace pelorin::emulator
