#include "cli/option_values.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

namespace pelorin::cli {

using ripper::AudioFormat;
using ripper::FrameRange;
using ripper::Result;

namespace {

constexpr int kMaxTrack = 99;

std::string Quote(std::string_view text) { return "'" + std::string(text) + "'"; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Digits only: from_chars alone would accept a sign, and a partial parse ("3x") must fail.
bool ReadDigits(std::string_view text, std::int64_t limit, std::int64_t& value) {
  if (text.empty() || text.size() > 10) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value <= limit;
}

template <class T, std::size_t N>
Result<T> ParseName(std::string_view option, std::string_view text, const std::array<std::pair<std::string_view, T>, N>& names) {
  std::string choices;
  for (const auto& [name, value] : names) {
    if (EqualsIgnoringCase(text, name)) return value;
    choices += (choices.empty() ? "" : ", ") + std::string(name);
  }
  return Result<T>::Fail(std::string(option) + ": unknown value " + Quote(text) + " (expected " + choices + ")");
}

// Track 0 is the audio some discs hide before track 1, in its pregap.
constexpr std::string_view kExpectedTracks =
    "expected track numbers 0 to 99 like 1,3-5 (0: a hidden track before track 1), got ";

}  // namespace

Result<std::vector<int>> ParseTrackList(std::string_view text) {
  using Answer = Result<std::vector<int>>;
  const auto fail = [&](const std::string& why) { return Answer::Fail("--tracks " + Quote(text) + ": " + why); };
  std::vector<int> tracks;
  std::string_view rest = text;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto dash = item.find('-');
    std::int64_t first = 0;
    std::int64_t last = 0;
    // "3-": track 3 and every audio track after it, however many the disc has; only the plan
    // knows, so the list carries the open end as it is.
    if (dash != std::string_view::npos && dash + 1 == item.size() && dash > 0) {
      if (!ReadDigits(item.substr(0, dash), kMaxTrack, first)) {
        return fail(std::string(kExpectedTracks) + Quote(item));
      }
      if (std::find(tracks.begin(), tracks.end(), first) != tracks.end()) {
        return fail("track " + std::to_string(first) + " is listed twice");
      }
      tracks.push_back(static_cast<int>(first));
      tracks.push_back(ripper::kToTheLastTrack);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
      continue;
    }
    if (!ReadDigits(item.substr(0, dash), kMaxTrack, first) ||
        !ReadDigits(dash == std::string_view::npos ? item : item.substr(dash + 1), kMaxTrack, last)) {
      return fail(std::string(kExpectedTracks) + Quote(item));
    }
    if (last < first) return fail("the range " + Quote(item) + " runs backwards");
    for (auto track = first; track <= last; ++track) {
      if (std::find(tracks.begin(), tracks.end(), track) != tracks.end()) {
        return fail("track " + std::to_string(track) + " is listed twice");
      }
      tracks.push_back(static_cast<int>(track));
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return tracks;
}

Result<FrameRange> ParseFrameRange(std::string_view text) {
  const auto colon = text.find(':');
  std::int64_t start = 0;
  std::int64_t end = 0;
  constexpr std::int64_t kMaxFrame = 0x7FFFFFFF;
  if (colon == std::string_view::npos || !ReadDigits(text.substr(0, colon), kMaxFrame, start) ||
      !ReadDigits(text.substr(colon + 1), kMaxFrame, end)) {
    return Result<FrameRange>::Fail("--range " + Quote(text) + ": expected START:END in frames, like 0:4500");
  }
  if (end <= start) return Result<FrameRange>::Fail("--range " + Quote(text) + ": END must be greater than START");
  return FrameRange{static_cast<std::int32_t>(start), static_cast<std::int32_t>(end)};
}

Result<std::int32_t> ParseBoundedInteger(std::string_view option, std::string_view text, std::int32_t min,
                                         std::int32_t max) {
  const bool negative = !text.empty() && text.front() == '-';
  std::int64_t magnitude = 0;
  if (ReadDigits(negative ? text.substr(1) : text, std::int64_t{1} << 32, magnitude)) {
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value >= min && value <= max) return static_cast<std::int32_t>(value);
  }
  return Result<std::int32_t>::Fail(std::string(option) + ": expected a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max) + ", got " + Quote(text));
}

Result<eJitterMode> ParseJitterMode(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, eJitterMode>, 3> kNames{
      {{"none", None}, {"onerror", OnError}, {"always", Always}}};
  return ParseName("--jitter-mode", text, kNames);
}

Result<AudioFormat> ParseAudioFormat(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, AudioFormat>, 3> kNames{
      {{"wav", AudioFormat::Wav}, {"flac", AudioFormat::Flac}, {"mp3", AudioFormat::Mp3}}};
  return ParseName("--format", text, kNames);
}

Result<AudioFormats> ParseAudioFormats(std::string_view text) {
  std::vector<AudioFormat> formats;
  for (std::size_t from = 0;;) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string_view item = text.substr(from, comma - from);
    // A single word, even none, is refused as one format is.
    if (item.empty() && text.find(',') != std::string_view::npos) {
      return Result<AudioFormats>::Fail("--format: expected formats like flac,mp3, got " + Quote(text));
    }
    const auto format = ParseAudioFormat(item);
    if (!format.Ok()) return Result<AudioFormats>::Fail(format.Error());
    if (std::find(formats.begin(), formats.end(), *format) != formats.end()) {
      return Result<AudioFormats>::Fail("--format: " + Quote(item) + " is asked for twice");
    }
    formats.push_back(*format);
    if (comma == text.size()) break;
    from = comma + 1;
  }
  const auto lossless = std::find_if(formats.begin(), formats.end(), [](AudioFormat f) { return f != AudioFormat::Mp3; });
  AudioFormats chosen{.read = lossless == formats.end() ? formats.front() : *lossless, .also = {}};
  for (const AudioFormat format : formats) {
    if (format != chosen.read) chosen.also.push_back(format);
  }
  return chosen;
}

Result<char> ParseDriveLetter(std::string_view text) {
  if (text.size() == 2 && text[1] == ':') text.remove_suffix(1);
  if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return Result<char>::Fail("--drive: expected a drive letter like D, got " + Quote(text));
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

}  // namespace pelorin::cli
