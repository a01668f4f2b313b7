/*
 * Checks a name pattern once and later expands it into a relative path for a track or for the
 * disc's records. Parse and ParseRecords refuse bad characters in the pattern's own text, then run
 * Expand on sample fields to find syntax errors, count the fields and measure the parts. FileName
 * runs the same Expand on the real fields, so a pattern is read by the same rules when it is
 * judged and when it is used. Length is settled there by expanding again with ever shorter texts
 * until the parts fit.
 */
#include "ripper/output/name_pattern.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "ripper/output/safe_name.h"
#include "ripper/output/temporary_names.h"

namespace pelorin::ripper {
namespace {

// Longest name most file systems take.
// Room is left for the longest temporary name made from the name while its file is written.
constexpr std::size_t kMaxNameBytes = kMaxFinalNameBytes;
// Parse is not told the format, so room is measured with this extension. A format with a longer
// one must change it, or an accepted pattern could leave a file name too little room.
constexpr std::string_view kLongestExtension = ".flac";

enum class Field { Title, Artist, Album, AlbumArtist, Year, Disc, Track };

// Names are matched whole and in this case, so {Title} is refused. The count must equal the
// entries: a spare slot would hold an empty name and the first Field, and {} would then pass as a
// title.
constexpr std::array<std::pair<std::string_view, Field>, 7> kFields{{
    {"title", Field::Title}, {"artist", Field::Artist}, {"album", Field::Album}, {"albumartist", Field::AlbumArtist},
    {"year", Field::Year},   {"disc", Field::Disc},     {"track", Field::Track},
}};

// Pads and never cuts: 7 at width 3 gives 007, 123 at width 2 stays 123.
std::string Digits(int number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Texts go through SafeNamePart and its byte limit, fallbacks such as "Track 03" included. The
// disc and track numbers are returned whole, so shortening the texts never changes a number.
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
  int trackTexts = 0;  // {title}, {artist}: what a records' name cannot say
  std::string error;
};

// Reads the pattern once from left to right. Inserted texts go straight to the result and are not
// scanned again, so a title holding %d or {year} is not expanded.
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
      // {track} counts here and %d below into the same total; {disc} is left out of both counts,
      // since a records' name may hold it.
      out.numberFields += known->second == Field::Track ? 1 : 0;
      out.trackTexts += known->second == Field::Title || known->second == Field::Artist ? 1 : 0;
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
    // A width needs a 0 and then one digit from 1 to 9: %03d skips both and pads track 7 to 007.
    // For %5d or %00d nothing is skipped, so the test for 'd' meets a digit and refuses the
    // pattern.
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

// The parts a '/' parts; the texts the fields bring hold none (safe_name.h).
std::vector<std::string> Split(std::string_view name) {
  // There is at least one part, even for an empty name, so callers may use back(). Empty parts are
  // kept: "a/" gives "a" and an empty one, which is how RefusedText finds a stray slash.
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t slash; (slash = name.find('/', from)) != std::string_view::npos; from = slash + 1) {
    parts.emplace_back(name.substr(from, slash - from));
  }
  parts.emplace_back(name.substr(from));
  return parts;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// A folder is cleaned as a text is: the pattern's own spaces may stand before a dot, and a
// folder that starts with one would be hidden; what some systems drop silently goes.
std::string CleanFolder(std::string part) {
  part.erase(0, std::min(part.find_first_not_of(' '), part.size()));
  for (char& c : part) {
    if (c != '.') break;
    c = '_';
  }
  while (!part.empty() && (part.back() == ' ' || part.back() == '.')) part.pop_back();
  // An empty folder would vanish or double a slash when joined, so it becomes an underscore. For "
  // ..a. " the first space goes, the leading dots turn into "__", the tail is dropped, and "__a"
  // is left.
  return part.empty() ? "_" : part;
}

// What both kinds of pattern refuse in their own text, before a field is read.
std::string RefusedText(std::string_view pattern, const ChoiceWords& words) {
  if (pattern.empty()) return "the pattern is empty";
  for (const char c : pattern) {
    // Read as unsigned, so that bytes of UTF-8 from 0x80 up pass; in a signed char they would be
    // negative and compare below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') return "a name may not contain '\\', no path separator here; '/' makes a folder inside " + words.folder;
    if (byte < 0x20 || byte == 0x7F) return "a name may not contain control characters";
    if (c == '"') return "a name may not contain '\"'";
  }
  if (pattern.find("..") != std::string_view::npos) return "a name may not contain '..'";
  for (const std::string& part : Split(pattern)) {
    if (part.empty()) {
      return "a name may not start or end with '/' nor hold '//': each '/' makes a folder inside " + words.folder;
    }
    if (part.front() == '.') return "a name or folder may not start with '.'";
  }
  return {};
}

// Whether every part, expanded with the shortest texts, leaves the texts room.
bool LeavesRoom(std::string_view pattern, int track) {
  // With one letter for each text, what fails here is too long by the pattern's own text. Long
  // titles are no reason to refuse it, since FileName cuts them.
  const auto parts = Split(
      Expand(pattern, NameFields{.track = track, .title = "t", .artist = "a", .album = "a", .albumArtist = "a", .year = "y"})
          .name);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t extra = i + 1 == parts.size() ? kLongestExtension.size() : 0;
    if (parts[i].size() + extra > kMaxNameBytes) return false;
  }
  return true;
}

}  // namespace

Result<NamePattern> NamePattern::Parse(std::string_view pattern, const ChoiceWords& words) {
  const auto fail = [&](const std::string& why) {
    return Result<NamePattern>::Fail(RequestField::NamePattern, "name pattern '" + std::string(pattern) + "': " + why);
  };
  if (std::string why = RefusedText(pattern, words); !why.empty()) return fail(why);
  const std::vector<std::string> parts = Split(pattern);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Each part is expanded by itself, so that the number is counted where it stands: %02d/{title}
    // counts one in the folder and none in the file, and is refused.
    const Expansion widest = Expand(parts[i], NameFields{.track = 99});
    if (!widest.error.empty()) return fail(widest.error);
    // Each file its own name: a folder of a track number would leave the file's names alike.
    if (widest.numberFields != (i + 1 == parts.size() ? 1 : 0)) {
      return fail("the pattern needs exactly one track number field such as %02d or {track}, in the file's own "
                  "name (after the last '/')");
    }
  }
  if (!LeavesRoom(pattern, 99)) return fail("the names would be too long");
  return NamePattern(std::string(pattern));
}

Result<NamePattern> NamePattern::ParseRecords(std::string_view pattern, const ChoiceWords& words) {
  const auto fail = [&](const std::string& why) {
    return Result<NamePattern>::Fail(RequestField::RecordsPattern,
                                     "records pattern '" + std::string(pattern) + "': " + why);
  };
  if (std::string why = RefusedText(pattern, words); !why.empty()) return fail(why);
  const Expansion widest = Expand(pattern, NameFields{});
  if (!widest.error.empty()) return fail(widest.error);
  if (widest.numberFields != 0 || widest.trackTexts != 0) {
    return fail("the cue sheet, log and playlist are the disc's: their names take {album}, {albumartist}, {year} "
                "and {disc}, no track's number or texts");
  }
  if (!LeavesRoom(pattern, 0)) return fail("the names would be too long");
  return NamePattern(std::string(pattern));
}

std::string NamePattern::FileName(const NameFields& fields, std::string_view extension) const {
  // Long texts from the disc give way first, each cut alike on a character's edge, so that the
  // pattern's own text, the track number and the extension stay whole wherever they stand.
  std::vector<std::string> parts;
  // The first limit that fits is the longest. The whole path is built again for each one, because
  // cleaning the folders and adding the extension change the sizes that are measured.
  for (std::size_t partBytes = kMaxNamePartBytes; partBytes > 0; --partBytes) {
    parts = Split(Expand(pattern_, fields, partBytes).name);
    bool fits = true;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      parts[i] = CleanFolder(std::move(parts[i]));
      fits = fits && parts[i].size() <= kMaxNameBytes;
    }
    std::string& file = parts.back();
    // Compared without case, so the pattern x%02d.WAV gives x03.WAV for track 3 and not
    // x03.WAV.wav.
    if (!EndsWithIgnoringCase(file, extension)) file += extension;
    if (fits && file.size() <= kMaxNameBytes) return Join(parts);
  }
  // Only a pattern that Parse refused is too long with a byte of each text.
  parts = Split(Expand(pattern_, fields, 1).name);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    // Cut first and cleaned after, since the cut may leave a space or a dot at the end.
    parts[i].resize(Utf8Prefix(parts[i], kMaxNameBytes));
    parts[i] = CleanFolder(std::move(parts[i]));
  }
  std::string& file = parts.back();
  // The extension's bytes are set aside before the cut, so the name stays within the limit once it
  // is added.
  file.resize(Utf8Prefix(file, kMaxNameBytes - extension.size()));
  while (!file.empty() && (file.back() == ' ' || file.back() == '.')) file.pop_back();
  file += extension;
  return Join(parts);
}

}  // namespace pelorin::ripper
