// Answers of the MusicBrainz web service for a disc, written the way the service writes them
// (/ws/2/discid/ID?inc=recordings+artist-credits+release-groups&fmt=json), for the tests' loopback server.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pelorin::testing {

struct AnsweredRelease {
  std::string id;
  std::string title;
  std::string artist;
  std::vector<std::string> tracks;  // titles, positions 1, 2, ...
  std::string date = "1999-03-01";
  int mediumPosition = 1;
  int mediumCount = 1;
};

inline nlohmann::json Credit(const std::string& name, const std::string& id) {
  return nlohmann::json::array({{{"name", name}, {"joinphrase", ""}, {"artist", {{"id", id}, {"name", name}}}}});
}

// The media before the one holding `discId` hold other discs.
inline std::string DiscAnswer(const std::string& discId, const std::vector<AnsweredRelease>& releases) {
  nlohmann::json list = nlohmann::json::array();
  for (const AnsweredRelease& release : releases) {
    nlohmann::json media = nlohmann::json::array();
    for (int position = 1; position <= release.mediumCount; ++position) {
      const bool ours = position == release.mediumPosition;
      nlohmann::json tracks = nlohmann::json::array();
      for (std::size_t t = 0; ours && t < release.tracks.size(); ++t) {
        const std::string n = std::to_string(t + 1);
        tracks.push_back({{"id", release.id + "-t" + n}, {"number", n}, {"position", t + 1},
                          {"title", release.tracks[t]}, {"length", 180000},
                          {"artist-credit", Credit(release.artist, release.id + "-artist")},
                          {"recording", {{"id", release.id + "-r" + n}, {"title", release.tracks[t]}}}});
      }
      media.push_back({{"position", position}, {"format", "CD"}, {"track-count", tracks.size()},
                       {"discs", nlohmann::json::array({{{"id", ours ? discId : "other-disc-" + std::to_string(position)},
                                                         {"sectors", 123456}}})},
                       {"tracks", tracks}});
    }
    list.push_back({{"id", release.id}, {"title", release.title}, {"date", release.date}, {"country", "GB"},
                    {"barcode", "4006381333931"}, {"status", "Official"},
                    {"artist-credit", Credit(release.artist, release.id + "-artist")}, {"media", media}});
  }
  return nlohmann::json({{"id", discId}, {"sectors", 123456}, {"offset-count", 3}, {"releases", list}}).dump();
}

}  // namespace pelorin::testing

namespace pelorin::testing {

// A credit of a release as the python musicbrainzngs library keeps it ([{"artist": ...}, " & ",
// {"artist": ...}], each join phrase a text after its artist) in the web service's words.
inline nlohmann::json CreditFromNgs(const nlohmann::json& ngs) {
  nlohmann::json credit = nlohmann::json::array();
  for (const auto& part : ngs) {
    if (part.is_string()) {
      if (!credit.empty()) credit.back()["joinphrase"] = part;
      continue;
    }
    const auto& artist = part.at("artist");
    credit.push_back({{"name", part.value("name", artist.value("name", ""))},
                      {"joinphrase", ""},
                      {"artist", {{"id", artist.at("id")}, {"name", artist.value("name", "")},
                                  {"sort-name", artist.value("sort-name", "")}}}});
  }
  return credit;
}

// The web service's discid answer for one release kept as a musicbrainzngs dictionary
// ({"release": {...}}), its medium at `medium` (from 0) holding `discId`. A track without a title
// or a credit of its own takes its recording's, as the service gives them.
inline std::string DiscAnswerFromNgs(const nlohmann::json& kept, std::size_t medium, const std::string& discId) {
  const nlohmann::json& release = kept.at("release");
  nlohmann::json media = nlohmann::json::array();
  const auto& list = release.at("medium-list");
  for (std::size_t m = 0; m < list.size(); ++m) {
    nlohmann::json tracks = nlohmann::json::array();
    for (const auto& track : list[m].at("track-list")) {
      const auto& recording = track.at("recording");
      const auto& credit = track.contains("artist-credit") ? track.at("artist-credit") : recording.at("artist-credit");
      tracks.push_back({{"id", track.at("id")}, {"number", track.value("number", "")},
                        {"position", std::stoi(track.at("position").get<std::string>())},
                        {"title", track.value("title", recording.value("title", ""))},
                        {"artist-credit", CreditFromNgs(credit)},
                        {"recording", {{"id", recording.at("id")}, {"title", recording.value("title", "")}}}});
    }
    media.push_back({{"position", std::stoi(list[m].at("position").get<std::string>())},
                     {"format", list[m].value("format", "CD")},
                     {"discs", nlohmann::json::array({{{"id", m == medium ? discId : "other-disc-" + std::to_string(m)}}})},
                     {"tracks", tracks}});
  }
  nlohmann::json answer{{"id", release.at("id")}, {"title", release.at("title")}, {"date", release.value("date", "")},
                        {"country", release.value("country", "")}, {"barcode", release.value("barcode", "")},
                        {"artist-credit", CreditFromNgs(release.at("artist-credit"))},
                        {"release-group", {{"id", release.at("release-group").at("id")},
                                           {"title", release.at("release-group").value("title", "")}}},
                        {"media", media}};
  return nlohmann::json({{"id", discId}, {"releases", nlohmann::json::array({answer})}}).dump();
}

}  // namespace pelorin::testing
