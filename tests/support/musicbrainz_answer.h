// Answers of the MusicBrainz web service for a disc, written the way the service writes them
// (/ws/2/discid/ID?inc=recordings+artist-credits&fmt=json), for the tests' loopback server.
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
