#include "ripper/verify/rip_cue.h"

#include <cctype>
#include <optional>

#include "cd/frame_sizes.h"

namespace pelorin::ripper {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The first word, and the rest after it.
std::pair<std::string_view, std::string_view> Word(std::string_view text) {
  text = Trim(text);
  std::size_t end = 0;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  return {text.substr(0, end), Trim(text.substr(end))};
}

std::optional<int> Number(std::string_view text, int max) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value <= max ? std::optional<int>(value) : std::nullopt;
}

std::optional<std::int32_t> Msf(std::string_view text) {
  const auto first = text.find(':');
  const auto second = text.find(':', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  const auto minutes = Number(text.substr(0, first), 9999);
  const auto seconds = Number(text.substr(first + 1, second - first - 1), 59);
  const auto frames = Number(text.substr(second + 1), kFramesPerSecond - 1);
  if (!minutes || !seconds || !frames) return std::nullopt;
  return *minutes * kFramesPerMinute + *seconds * kFramesPerSecond + *frames;
}

// FILE "name" TYPE, or FILE name TYPE: the name without its quotes.
std::optional<std::string> FileName(std::string_view rest) {
  if (!rest.empty() && rest.front() == '"') {
    const auto close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(1, close - 1));
  }
  const auto [name, type] = Word(rest);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

}  // namespace

Result<CueSheetFiles> ParseCueSheet(std::string_view text) {
  using Answer = Result<CueSheetFiles>;
  CueSheetFiles sheet;
  int lineNumber = 0;
  bool inTrack = false;
  bool hasIndex1 = false;
  const auto fail = [&lineNumber](const std::string& why) {
    return Answer::Fail("line " + std::to_string(lineNumber) + ": " + why);
  };
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    const auto [keyword, rest] = Word(line);
    if (keyword == "FILE") {
      // A track opened under the file before, at its INDEX 00, finds its INDEX 01 in this one.
      const auto name = FileName(rest);
      if (!name) return fail("a FILE without a name");
      sheet.files.push_back(*name);
    } else if (keyword == "TRACK") {
      if (sheet.files.empty()) return fail("a TRACK before any FILE");
      if (inTrack && !hasIndex1) return fail("a track without INDEX 01");
      const auto [numberText, type] = Word(rest);
      const auto number = Number(numberText, 99);
      if (!number) return fail("a TRACK without a number from 0 to 99");
      if (!sheet.tracks.empty() && *number <= sheet.tracks.back().number) return fail("track numbers must rise");
      sheet.tracks.push_back({.number = *number, .file = sheet.files.size() - 1, .index1 = 0, .pregap = 0,
                              .audio = type == "AUDIO"});
      inTrack = true;
      hasIndex1 = false;
    } else if (keyword == "INDEX" && inTrack) {
      const auto [numberText, time] = Word(rest);
      const auto index = Number(numberText, 99);
      const auto at = Msf(time);
      if (!index || !at) return fail("an INDEX that is not 'INDEX nn MM:SS:FF'");
      if (*index != 1) continue;
      if (hasIndex1) return fail("INDEX 01 given twice");
      CueTrack& track = sheet.tracks.back();
      // The track may have opened under the file before, at its INDEX 00.
      track.file = sheet.files.size() - 1;
      track.index1 = *at;
      hasIndex1 = true;
    } else if (keyword == "PREGAP" && inTrack) {
      const auto length = Msf(rest);
      if (!length) return fail("a PREGAP that is not MM:SS:FF");
      sheet.tracks.back().pregap = *length;
    }
  }
  if (inTrack && !hasIndex1) return fail("a track without INDEX 01");
  if (sheet.tracks.empty()) return Answer::Fail("no track in the cue sheet");
  return sheet;
}

}  // namespace pelorin::ripper
