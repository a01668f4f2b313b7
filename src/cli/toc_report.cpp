#include "cli/toc_report.h"

#include <cstdio>

#include "cli/json_writer.h"

namespace pelorin::cli {

namespace {

const std::string& LengthMsf(const TocReport& report, std::size_t i) {
  static const std::string kNone;
  return i < report.lengthMsf.size() ? report.lengthMsf[i] : kNone;
}

}  // namespace

std::string TocText(const TocReport& report) {
  std::string text = std::string("drive ") + report.drive + "\n";
  text += "track    start   length  MM:SS:FF  type   copy\n";
  for (std::size_t i = 0; i < report.disc.tracks.size(); ++i) {
    const ripper::TrackEntry& track = report.disc.tracks[i];
    char line[128];
    std::snprintf(line, sizeof line, "   %02d %8d %8d  %s  %-5s  %s\n", track.number, track.start, track.length,
                  LengthMsf(report, i).c_str(), track.audio ? "audio" : "data",
                  track.copyPermitted ? "permitted" : "prohibited");
    text += line;
  }
  text += "lead-out " + std::to_string(report.disc.leadOut) + " (" + report.leadOutMsf + ")\n";
  text += "CDDB id " + report.cddbId + "\n";
  text += "MusicBrainz id " + report.musicBrainzId.value_or("-") + "\n";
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
  json.Key("tracks").BeginArray();
  for (std::size_t i = 0; i < report.disc.tracks.size(); ++i) {
    const ripper::TrackEntry& track = report.disc.tracks[i];
    json.BeginObject().Key("number").Number(track.number).Key("start").Number(track.start);
    json.Key("length").Number(track.length).Key("msf").String(LengthMsf(report, i));
    json.Key("audio").Bool(track.audio).Key("copy_permitted").Bool(track.copyPermitted).EndObject();
  }
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
