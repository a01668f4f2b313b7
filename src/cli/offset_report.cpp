#include "cli/offset_report.h"

#include "cli/json_writer.h"

namespace pelorin::cli {
namespace {

std::string Signed(std::int32_t offset) { return (offset > 0 ? "+" : "") + std::to_string(offset); }

std::string TrackList(const std::vector<int>& tracks) {
  std::string text;
  for (const int track : tracks) text += (text.empty() ? "" : ", ") + std::to_string(track);
  return text;
}

JsonWriter& Tracks(JsonWriter& json, const std::vector<int>& tracks) {
  json.BeginArray();
  for (const int track : tracks) json.Number(track);
  return json.EndArray();
}

}  // namespace

std::string OffsetFindText(const OffsetFindReport& report) {
  const ripper::AgreedOffset& best = report.search.agreed.front();
  std::string text = std::string("drive ") + report.drive + ": " + report.vendor + " " + report.product + "\n";
  text += "read offset " + Signed(best.offset) + " samples: tracks " + TrackList(best.tracks) +
          " match the AccurateRip database (confidence " + std::to_string(best.confidence) + ")\n";
  text += "searched tracks " +
          TrackList(report.search.tracks) + ", read once in " + std::to_string(report.search.reads) +
          " reads; an offset had to match on " + std::to_string(report.search.tracksNeeded) +
          (report.search.tracksNeeded == 1 ? " track (the disc has only one)\n" : " tracks\n");
  for (std::size_t i = 1; i < report.search.agreed.size(); ++i) {
    const ripper::AgreedOffset& other = report.search.agreed[i];
    text += "also matching: " + Signed(other.offset) + " samples on tracks " + TrackList(other.tracks) +
            " (confidence " + std::to_string(other.confidence) + "), another pressing\n";
  }
  text += report.remembered ? "remembered for this drive model in " + *report.remembered + "\n"
                            : std::string("not remembered\n");
  return text;
}

std::string OffsetFindJson(const OffsetFindReport& report) {
  const ripper::AgreedOffset& best = report.search.agreed.front();
  JsonWriter json;
  json.BeginObject().Key("drive").String(std::string(1, report.drive));
  json.Key("vendor").String(report.vendor).Key("product").String(report.product);
  json.Key("offset").Number(best.offset).Key("confidence").Number(best.confidence);
  Tracks(json.Key("agreeing_tracks"), best.tracks);
  Tracks(json.Key("tracks_read"), report.search.tracks);
  json.Key("tracks_needed").Number(report.search.tracksNeeded).Key("reads").Number(report.search.reads);
  json.Key("other_offsets").BeginArray();
  for (std::size_t i = 1; i < report.search.agreed.size(); ++i) {
    const ripper::AgreedOffset& other = report.search.agreed[i];
    json.BeginObject().Key("offset").Number(other.offset);
    Tracks(json.Key("tracks"), other.tracks);
    json.Key("confidence").Number(other.confidence).EndObject();
  }
  json.EndArray();
  json.Key("remembered_in");
  report.remembered ? json.String(*report.remembered) : json.Null();
  json.EndObject();
  return json.Text();
}

std::string NoAgreementText(const ripper::OffsetSearchResult& search, std::int32_t maxOffset) {
  return "no read offset from " + Signed(-maxOffset) + " to " + Signed(maxOffset) + " samples matches the database on " +
         std::to_string(search.tracksNeeded) + " of the tracks " + TrackList(search.tracks) +
         " (a damaged or unusual disc, or a drive that slips: try another disc)";
}

}  // namespace pelorin::cli
