#include "cli/toc_report.h"

#include <cstdio>

#include "cli/json_writer.h"

namespace pelorin::cli {

namespace {

const std::string& LengthMsf(const TocReport& report, std::size_t i) {
  static const std::string kNone;
  return i < report.lengthMsf.size() ? report.lengthMsf[i] : kNone;
}

struct Pregap {
  std::int32_t start = 0;
  std::int32_t length = 0;
  std::string msf;
};

// Index 0 of an audio track, when the sub-channel showed one before the track's start.
std::optional<Pregap> PregapOf(const TocReport& report, const ripper::TrackEntry& track) {
  const auto found = report.pregaps.starts.find(track.number);
  if (!track.audio || found == report.pregaps.starts.end() || found->second >= track.start) return std::nullopt;
  const auto msf = report.pregapMsf.find(track.number);
  return Pregap{found->second, track.start - found->second, msf == report.pregapMsf.end() ? "" : msf->second};
}

// Frames before the first track that are its pregap: where a hidden track lies.
std::optional<Pregap> HiddenTrack(const TocReport& report) {
  if (report.disc.tracks.empty()) return std::nullopt;
  const auto pregap = PregapOf(report, report.disc.tracks.front());
  if (!pregap || pregap->start != 0) return std::nullopt;
  return pregap;
}

const std::string& IndexMsf(const TocReport& report, int number, int index) {
  static const std::string kNone;
  const auto track = report.indexMsf.find(number);
  if (track == report.indexMsf.end()) return kNone;
  const auto found = track->second.find(index);
  return found == track->second.end() ? kNone : found->second;
}

const std::string* Isrc(const TocReport& report, int number) {
  const auto found = report.pregaps.isrcs.find(number);
  return found == report.pregaps.isrcs.end() ? nullptr : &found->second;
}

std::string Flags(const ripper::TrackEntry& track) {
  std::string flags = track.preEmphasis ? "pre-emphasis" : "";
  if (track.fourChannels) flags += flags.empty() ? "four channels" : ", four channels";
  return flags;
}

std::string Texts(const std::string& title, const std::string& performer) {
  std::string text;
  if (!title.empty()) text += "title \"" + title + "\"";
  if (!performer.empty()) text += (text.empty() ? "performer \"" : ", performer \"") + performer + "\"";
  return text;
}

JsonWriter& JsonTexts(JsonWriter& json, const std::string& title, const std::string& performer) {
  return json.BeginObject().Key("title").String(title).Key("performer").String(performer).EndObject();
}

}  // namespace

std::string TocText(const TocReport& report) {
  std::string text = std::string("drive ") + report.drive + "\n";
  text += "track    start   length  MM:SS:FF  type   copy        index 0    pregap  ISRC          flags\n";
  for (std::size_t i = 0; i < report.disc.tracks.size(); ++i) {
    const ripper::TrackEntry& track = report.disc.tracks[i];
    const auto pregap = PregapOf(report, track);
    const std::string* isrc = Isrc(report, track.number);
    char line[192];
    std::snprintf(line, sizeof line, "   %02d %8d %8d  %s  %-5s  %-10s  %7s  %8s  %-12s  %s", track.number,
                  track.start, track.length, LengthMsf(report, i).c_str(), track.audio ? "audio" : "data",
                  track.copyPermitted ? "permitted" : "prohibited",
                  pregap ? std::to_string(pregap->start).c_str() : "", pregap ? pregap->msf.c_str() : "",
                  isrc != nullptr ? isrc->c_str() : "", Flags(track).c_str());
    std::string row = line;
    // A track with nothing more to say ends after its copy column.
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\n";
  }
  text += "lead-out " + std::to_string(report.disc.leadOut) + " (" + report.leadOutMsf + ")\n";
  if (const auto hidden = HiddenTrack(report)) {
    char line[96];
    std::snprintf(line, sizeof line, "hidden track: %d frames (%s) before track %02d\n", hidden->length,
                  hidden->msf.c_str(), report.disc.tracks.front().number);
    text += line;
  }
  for (const auto& [number, indexes] : report.pregaps.indexes) {
    for (const auto& [index, start] : indexes) {
      char line[128];
      std::snprintf(line, sizeof line, "track %02d index %02d: frame %d, %s into the track\n", number, index, start,
                    IndexMsf(report, number, index).c_str());
      text += line;
    }
  }
  if (report.pregaps.undecided > 0) {
    text += "pregap not found for " + std::to_string(report.pregaps.undecided) +
            (report.pregaps.undecided == 1 ? " track" : " tracks") + ": the sub-channel there could not be read\n";
  }
  for (const std::string& unseen : report.pregaps.unseen) text += "not seen: " + unseen + "\n";
  if (!report.pregaps.catalog.empty()) text += "catalogue number (MCN) " + report.pregaps.catalog + "\n";
  if (!report.scanned) {
    text += "pregaps, hidden track, index points, catalogue number and ISRCs: not read (toc --scan reads them "
            "from the sub-channel)\n";
  }
  text += "CDDB id " + report.cddbId + "\n";
  text += "MusicBrainz id " + report.musicBrainzId.value_or("-") + "\n";
  if (!report.cdText.source.empty()) {
    const std::string disc = Texts(report.cdText.album, report.cdText.albumArtist);
    text += "CD-Text" + (disc.empty() ? std::string() : " " + disc) + "\n";
    for (const auto& [number, track] : report.cdText.tracks) {
      char prefix[8];
      std::snprintf(prefix, sizeof prefix, "   %02d ", number);
      text += prefix + Texts(track.title, track.artist) + "\n";
    }
  }
  return text;
}

std::string TocJson(const TocReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.Key("drive").String(std::string(1, report.drive));
  json.Key("first_track").Number(report.disc.tracks.empty() ? 0 : report.disc.tracks.front().number);
  json.Key("last_track").Number(report.disc.tracks.empty() ? 0 : report.disc.tracks.back().number);
  json.Key("leadout").Number(report.disc.leadOut);
  json.Key("cddb_id").String(report.cddbId);
  json.Key("musicbrainz_id");
  report.musicBrainzId ? json.String(*report.musicBrainzId) : json.Null();
  json.Key("catalog");
  report.pregaps.catalog.empty() ? json.Null() : json.String(report.pregaps.catalog);
  json.Key("hidden_track");
  if (const auto hidden = HiddenTrack(report)) {
    json.BeginObject().Key("frames").Number(hidden->length).Key("msf").String(hidden->msf).EndObject();
  } else {
    json.Null();
  }
  json.Key("pregaps_unknown").Number(report.pregaps.undecided);
  json.Key("unseen").BeginArray();
  for (const std::string& unseen : report.pregaps.unseen) json.String(unseen);
  json.EndArray();
  // Without the scan, no pregap, catalogue number or ISRC below means only that none was read.
  json.Key("scanned").Bool(report.scanned);
  const bool hasText = !report.cdText.source.empty();
  json.Key("cd_text");
  hasText ? JsonTexts(json, report.cdText.album, report.cdText.albumArtist) : json.Null();
  json.Key("tracks").BeginArray();
  for (std::size_t i = 0; i < report.disc.tracks.size(); ++i) {
    const ripper::TrackEntry& track = report.disc.tracks[i];
    json.BeginObject().Key("number").Number(track.number).Key("start").Number(track.start);
    json.Key("length").Number(track.length).Key("msf").String(LengthMsf(report, i));
    json.Key("audio").Bool(track.audio).Key("copy_permitted").Bool(track.copyPermitted);
    json.Key("pre_emphasis").Bool(track.preEmphasis).Key("four_channels").Bool(track.fourChannels);
    json.Key("pregap");
    if (const auto pregap = PregapOf(report, track)) {
      json.BeginObject().Key("start").Number(pregap->start).Key("length").Number(pregap->length);
      json.Key("msf").String(pregap->msf).EndObject();
    } else {
      json.Null();
    }
    json.Key("indexes").BeginArray();
    if (const auto indexes = report.pregaps.indexes.find(track.number); indexes != report.pregaps.indexes.end()) {
      for (const auto& [index, start] : indexes->second) {
        json.BeginObject().Key("number").Number(index).Key("start").Number(start);
        json.Key("msf").String(IndexMsf(report, track.number, index)).EndObject();
      }
    }
    json.EndArray();
    json.Key("isrc");
    const std::string* isrc = Isrc(report, track.number);
    isrc != nullptr ? json.String(*isrc) : json.Null();
    json.Key("cd_text");
    const ripper::TrackTags* texts = hasText ? report.cdText.Track(track.number) : nullptr;
    texts != nullptr ? JsonTexts(json, texts->title, texts->artist) : json.Null();
    json.EndObject();
  }
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
