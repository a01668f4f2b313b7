#include "ripper/output/name_pattern.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "ripper/output/safe_name.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {
namespace {

// Longest name most file systems take.
// Room is left for the longest temporary name made from the name while its file is written.
constexpr std::size_t kMaxNameBytes = kMaxFinalNameBytes;
constexpr std::string_view kLongestExtension = ".flac";

enum class Field { Title, Artist, Album, AlbumArtist, Year, Disc, Track };

constexpr std::array<std::pair<std::string_view, Field>, 7> kFields{{
    {"title", Field::Title}, {"artist", Field::Artist}, {"album", Field::Album}, {"albumartist", Field::AlbumArtist},
    {"year", Field::Year},   {"disc", Field::Disc},     {"track", Field::Track},
}};

std::string Digits(int number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string ValueOf(Field field, const NameFields& f, std::size_t partBytes) {
  const auto or_ = [](const std::string& text, std::string fallback) { return text.empty() ? fallback : text; };
  switch (field) {
    case Field::Title: return SafeNamePart(or_(f.title, "Track " + Digits(f.track, 2)), partBytes);
    case Field::Artist: return SafeNamePart(or_(f.artist, "Unknown Artist"), partBytes);
    case Field::Album: return SafeNamePart(or_(f.album, "Unknown Album"), partBytes);
    case Field::AlbumArtist: return SafeNamePart(or_(f.albumArtist, or_(f.artist, "Unknown Artist")), partBytes);
    case Field::Year: return SafeNamePart(or_(f.year, "0000"), partBytes);
    case Field::Disc: return std::to_string(f.disc);
    case Field::Track: return Digits(f.track, 2);
  }
  return {};
}

struct Expansion {
  std::string name;
  int numberFields = 0;
  std::string error;
};

Expansion Expand(std::string_view pattern, const NameFields& fields, std::size_t partBytes = kMaxNamePartBytes) {
  Expansion out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      const std::string_view name = pattern.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
      const auto known = std::find_if(kFields.begin(), kFields.end(), [&](const auto& f) { return f.first == name; });
      if (close == std::string_view::npos || known == kFields.end()) {
        out.error = "'{' starts a field: {title}, {artist}, {album}, {albumartist}, {year}, {disc} or {track}";
        return out;
      }
      out.name += ValueOf(known->second, fields, partBytes);
      out.numberFields += known->second == Field::Track ? 1 : 0;
      i = close;
      continue;
    }
    if (pattern[i] != '%') {
      out.name += pattern[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      out.name += '%';
      i = j;
      continue;
    }
    std::size_t width = 0;
    if (j + 1 < pattern.size() && pattern[j] == '0' && pattern[j + 1] >= '1' && pattern[j + 1] <= '9') {
      width = static_cast<std::size_t>(pattern[j + 1] - '0');
      j += 2;
    }
    if (j >= pattern.size() || pattern[j] != 'd') {
      out.error = "only %d, %0Nd (N from 1 to 9) and %% may follow '%'";
      return out;
    }
    out.name += Digits(fields.track, width);
    ++out.numberFields;
    i = j;
  }
  return out;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

Result<NamePattern> NamePattern::Parse(std::string_view pattern, const ChoiceWords& words) {
  const auto fail = [&](const std::string& why) {
    return Result<NamePattern>::Fail(RequestField::NamePattern, "name pattern '" + std::string(pattern) + "': " + why);
  };
  if (pattern.empty()) return fail("the pattern is empty");
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return fail("a name may not contain a path separator; use " + words.folder + " for the folder");
    if (byte < 0x20 || byte == 0x7F) return fail("a name may not contain control characters");
    if (c == '"') return fail("a name may not contain '\"'");
  }
  if (pattern.find("..") != std::string_view::npos) return fail("a name may not contain '..'");
  if (pattern.front() == '.') return fail("a name may not start with '.'");
  // The fields' own texts are cut to fit, but the pattern's text must leave them room.
  const Expansion widest = Expand(pattern, NameFields{.track = 99});
  if (!widest.error.empty()) return fail(widest.error);
  if (widest.numberFields != 1) {
    return fail("the pattern needs exactly one track number field such as %02d or {track}");
  }
  if (Expand(pattern, NameFields{.track = 99, .title = "t", .artist = "a", .album = "a", .albumArtist = "a", .year = "y"})
              .name.size() +
          kLongestExtension.size() >
      kMaxNameBytes) {
    return fail("the names would be too long");
  }
  return NamePattern(std::string(pattern));
}

std::string NamePattern::FileName(const NameFields& fields, std::string_view extension) const {
  // Long texts from the disc give way first, each cut alike on a character's edge, so that the
  // pattern's own text, the track number and the extension stay whole wherever they stand.
  std::string name;
  for (std::size_t partBytes = kMaxNamePartBytes; partBytes > 0; --partBytes) {
    name = Expand(pattern_, fields, partBytes).name;
    const bool named = EndsWithIgnoringCase(name, extension);
    if (named && name.size() <= kMaxNameBytes) return name;
    if (name.size() + extension.size() <= kMaxNameBytes) break;
  }
  // Only a pattern that Parse refused is too long with a byte of each text.
  name.resize(Utf8Prefix(name, kMaxNameBytes - extension.size()));
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name + std::string(extension);
}

}  // namespace pelorin::ripper
