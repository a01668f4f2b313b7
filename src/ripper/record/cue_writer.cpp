#include "ripper/record/cue_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cd/frame_sizes.h"

namespace pelorin::ripper {
namespace {

// Players take FLAC under WAVE; MP3 has its own file type.
const char* FileType(AudioFormat format) { return format == AudioFormat::Mp3 ? "MP3" : "WAVE"; }

std::string Msf(std::int32_t frames) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", frames / kFramesPerMinute, frames / kFramesPerSecond % 60,
                frames % kFramesPerSecond);
  return text;
}

// A sheet's text is one quoted line: a quote would end it and a control character break it.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += c == '"' ? '\'' : byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return out + "\"";
}

bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Five capital letters or digits and seven digits: the only form the sub-channel carries.
bool IsIsrc(const std::string& text) {
  if (text.size() != 12) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!(std::isdigit(c) || (i < 5 && std::isupper(c)))) return false;
  }
  return true;
}

void Texts(std::string& text, const char* indent, const std::string& title, const std::string& performer) {
  if (!title.empty()) text += std::string(indent) + "TITLE " + Quoted(title) + "\n";
  if (!performer.empty()) text += std::string(indent) + "PERFORMER " + Quoted(performer) + "\n";
}

}  // namespace

std::string CueSheetText(const RipSummary& summary, AudioFormat format, const CueDetails& details) {
  std::string text;
  if (!summary.setup.cddbId.empty()) text += "REM DISCID " + summary.setup.cddbId + "\n";
  if (!summary.setup.musicBrainzId.empty()) text += "REM MUSICBRAINZ_DISCID " + summary.setup.musicBrainzId + "\n";
  const DiscTags* tags = details.tags;
  if (tags != nullptr) {
    if (tags->catalog.size() == 13 && AllDigits(tags->catalog)) text += "CATALOG " + tags->catalog + "\n";
    Texts(text, "", tags->album, tags->albumArtist);
  }
  std::vector<const FileResult*> placed;
  for (const FileResult& file : summary.files) {
    if (file.place.kind == FilePlace::Kind::Final) placed.push_back(&file);
  }
  const auto pregapOf = [&](const FileResult& file) -> std::optional<std::int32_t> {
    const auto found = details.pregapStarts.find(file.planned.number);
    if (!file.planned.wholeTrack || found == details.pregapStarts.end() || found->second >= file.planned.start) {
      return std::nullopt;
    }
    return found->second;
  };
  const auto header = [&](const FileResult& file) {
    char track[32];
    std::snprintf(track, sizeof track, "  TRACK %02d AUDIO\n", file.planned.number);
    text += track;
    const TrackTags* tagged = tags != nullptr && file.planned.wholeTrack ? tags->Track(file.planned.number) : nullptr;
    if (tagged != nullptr) Texts(text, "    ", tagged->title, tagged->artist);
    std::string flags;
    if (file.planned.copyPermitted) flags += " DCP";
    if (file.planned.fourChannels) flags += " 4CH";
    if (file.preEmphasis) flags += " PRE";
    if (!flags.empty()) text += "    FLAGS" + flags + "\n";
    if (tagged != nullptr && IsIsrc(tagged->isrc)) text += "    ISRC " + tagged->isrc + "\n";
  };
  bool opened = false;  // the track of this file was opened under the file before, at its INDEX 00
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const FileResult& file = *placed[i];
    const FileResult* next = i + 1 < placed.size() ? placed[i + 1] : nullptr;
    if (file.planned.hiddenTrack) {
      // A hidden track is the first track's index 0, so a sheet can only hold it before that track.
      if (next == nullptr || !next->planned.wholeTrack || next->planned.start != file.planned.end) continue;
      text += "FILE \"" + NameFrom(details.folder, file.planned) + "\" " + FileType(format) + "\n";
      header(*next);
      text += "    INDEX 00 00:00:00\n";
      opened = true;
      continue;
    }
    // The name pattern admits no quote, so the name needs no escaping.
    text += "FILE \"" + NameFrom(details.folder, file.planned) + "\" " + FileType(format) + "\n";
    if (!opened) {
      header(file);
      if (const auto pregap = pregapOf(file)) text += "    PREGAP " + Msf(file.planned.start - *pregap) + "\n";
    }
    text += "    INDEX 01 00:00:00\n";
    if (const auto later = details.indexStarts.find(file.planned.number);
        file.planned.wholeTrack && later != details.indexStarts.end()) {
      for (const auto& [number, start] : later->second) {
        if (start <= file.planned.start || start >= file.planned.end || number < 2 || number > 99) continue;
        char line[32];
        std::snprintf(line, sizeof line, "    INDEX %02d ", number);
        text += line + Msf(start - file.planned.start) + "\n";
      }
    }
    opened = false;
    // The next track's pregap, when this file holds it: its frames end this file.
    if (next != nullptr) {
      const auto pregap = pregapOf(*next);
      if (pregap && next->planned.number == file.planned.number + 1 && file.planned.end == next->planned.start &&
          *pregap >= file.planned.start) {
        header(*next);
        text += "    INDEX 00 " + Msf(*pregap - file.planned.start) + "\n";
        opened = true;
      }
    }
  }
  return text;
}

}  // namespace pelorin::ripper
