/*
 * Writes what is known of a disc as text or as JSON, working only from a finished InfoReport. Both
 * forms cover the disc's ids, its CD-Text and the MusicBrainz and AccurateRip answers, and both
 * use AnsweredTracks and Confidences to line up the tracks with the database's pressings. The text
 * leaves empty parts out or says in words that there is nothing, while the JSON keeps its main
 * keys and writes null or an empty array. The state of each database's answer decides what the
 * text says of it.
 */
#include "cli/info_report.h"

#include <cstdio>

#include "cli/json_writer.h"
#include "cli/output.h"
#include "ripper/accuraterip/other_pressings.h"

namespace pelorin::cli {
namespace {

using State = ripper::DatabaseAnswer::State;

// Eight digits and the closing zero fill the nine characters exactly. Leading zeros are kept, so
// 0x1a2b gives "00001a2b".
std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string_view StateKey(State state) {
  switch (state) {
    case State::Found: return "found";
    case State::NotFound: return "not_found";
    case State::Unavailable: return "unavailable";
    // Leaves the switch to share the return below with values outside the enumeration.
    case State::NotAsked: break;
  }
  return "not_asked";
}

// Each pressing's entry for the audio track at `index`, in the answer's order; 0 where a pressing
// has none.
std::vector<int> Confidences(const ripper::AccurateRipResponse& response, std::size_t index) {
  std::vector<int> confidences;
  for (const auto& pressing : response.pressings) {
    // A pressing with too few tracks gives 0 rather than being left out, so the list keeps one
    // place per pressing: 12, a missing entry and 5 become 12, 0, 5.
    confidences.push_back(index < pressing.tracks.size() ? pressing.tracks[index].confidence : 0);
  }
  return confidences;
}

// The audio tracks in the order the database's answer keeps them (a disc that starts with its
// data track keeps an empty entry for it).
std::vector<std::pair<int, std::size_t>> AnsweredTracks(const ripper::DiscLayout& disc) {
  std::vector<std::pair<int, std::size_t>> tracks;
  for (const auto& track : disc.tracks) {
    // The index is kept beside the number because the two need not run in step. A negative one
    // means the track has no place in the answer, and it must be dropped before the cast to an
    // unsigned type.
    const int index = ripper::AccurateRipTrackIndex(disc, track.number);
    if (index >= 0) tracks.emplace_back(track.number, static_cast<std::size_t>(index));
  }
  return tracks;
}

// Gives title "A", performer "B", or either part alone. When both are missing the result is empty,
// which InfoText tests to leave out the blank after CD-Text.
std::string Texts(const std::string& title, const std::string& performer) {
  std::string text;
  if (!title.empty()) text += "title \"" + Shown(title) + "\"";
  if (!performer.empty()) text += (text.empty() ? "performer \"" : ", performer \"") + Shown(performer) + "\"";
  return text;
}

std::string Release(const ripper::MusicBrainzRelease& release) {
  std::string text = Shown(release.title) + " / " + Shown(release.artist);
  // Date and country are optional, and an empty one is skipped together with its comma.
  for (const std::string* part : {&release.date, &release.country}) {
    if (!part->empty()) text += ", " + Shown(*part);
  }
  if (!release.barcode.empty()) text += ", barcode " + Shown(release.barcode);
  text += ", disc " + std::to_string(release.mediumPosition) + " of " + std::to_string(release.mediumCount);
  return text + " (" + Shown(release.id) + ")";
}

}  // namespace

std::string InfoText(const InfoReport& report) {
  const ripper::DiscLookup& lookup = report.lookup;
  std::string text = std::string("drive ") + report.drive + "\n";
  text += "CDDB id " + lookup.facts.cddbId + "\n";
  text += "MusicBrainz id " + lookup.facts.musicBrainzId.value_or("-") + "\n";
  if (lookup.accurateRipId) {
    const auto& id = *lookup.accurateRipId;
    text += "AccurateRip id " + id.Path() + " (" + std::to_string(id.audioTracks) + " audio tracks, id1 " + Hex(id.id1) +
            ", id2 " + Hex(id.id2) + ", cddb " + Hex(id.cddb) + ")\n";
  } else {
    text += "AccurateRip id - (no audio track)\n";
  }
  const ripper::DiscTags& cdText = lookup.facts.cdText;
  // An empty source marks a disc without CD-Text; the disc's own title and performer may be empty
  // even when there is some.
  if (!cdText.source.empty()) {
    const std::string disc = Texts(cdText.album, cdText.albumArtist);
    text += "CD-Text" + (disc.empty() ? std::string() : " " + disc) + "\n";
    for (const auto& [number, track] : cdText.tracks) {
      // Three blanks, two digits, a blank and the closing zero take seven of the eight characters,
      // which covers track numbers up to 99. A track without texts still gets its line.
      char prefix[8];
      std::snprintf(prefix, sizeof prefix, "   %02d ", number);
      text += prefix + Texts(track.title, track.artist) + "\n";
    }
  } else {
    text += "CD-Text none\n";
  }

  switch (lookup.musicBrainz.state) {
    case State::Found:
      text += "MusicBrainz: " + std::to_string(lookup.releases.size()) +
              (lookup.releases.size() == 1 ? " release holds" : " releases hold") + " the disc\n";
      for (const auto& release : lookup.releases) text += "  " + Release(release) + "\n";
      break;
    case State::NotFound: text += "MusicBrainz: the disc is not in the database\n"; break;
    case State::Unavailable: text += "MusicBrainz: not available (" + Shown(lookup.musicBrainz.reason) + ")\n"; break;
    case State::NotAsked: text += "MusicBrainz: " + lookup.musicBrainz.reason + "\n"; break;
  }

  switch (lookup.accurateRip.state) {
    case State::Found: {
      const std::size_t pressings = lookup.pressings.pressings.size();
      text += "AccurateRip: the disc is in the database, " + std::to_string(pressings) +
              (pressings == 1 ? " pressing\n" : " pressings\n");
      text += "track  submissions  each pressing's\n";
      for (const auto& [number, index] : AnsweredTracks(report.disc)) {
        const std::vector<int> confidences = Confidences(lookup.pressings, index);
        // For confidences 12, 0 and 5 the line shows 17 submissions and then "12 0 5".
        int total = 0;
        std::string each;
        for (const int confidence : confidences) {
          total += confidence;
          each += (each.empty() ? "" : " ") + std::to_string(confidence);
        }
        // The widths match the heading: three blanks and two digits under "track", eleven places
        // under "submissions", two blanks between. The pressings' list is added outside the
        // buffer, since its length grows with their number.
        char line[64];
        std::snprintf(line, sizeof line, "   %02d  %11d  ", number, total);
        text += line + each + "\n";
      }
      break;
    }
    case State::NotFound: text += "AccurateRip: the disc is not in the database\n"; break;
    case State::Unavailable: text += "AccurateRip: not available (" + Shown(lookup.accurateRip.reason) + ")\n"; break;
    case State::NotAsked: text += "AccurateRip: " + lookup.accurateRip.reason + "\n"; break;
  }
  return text;
}

std::string InfoJson(const InfoReport& report) {
  const ripper::DiscLookup& lookup = report.lookup;
  JsonWriter json;
  json.BeginObject();
  json.Key("drive").String(std::string(1, report.drive));
  json.Key("cddb_id").String(lookup.facts.cddbId);
  json.Key("musicbrainz_id");
  lookup.facts.musicBrainzId ? json.String(*lookup.facts.musicBrainzId) : json.Null();
  json.Key("accuraterip_id");
  if (lookup.accurateRipId) {
    const auto& id = *lookup.accurateRipId;
    json.BeginObject().Key("path").String(id.Path()).Key("id1").String(Hex(id.id1)).Key("id2").String(Hex(id.id2));
    json.Key("cddb").String(Hex(id.cddb)).EndObject();
  } else {
    json.Null();
  }
  const ripper::DiscTags& cdText = lookup.facts.cdText;
  json.Key("cd_text");
  if (!cdText.source.empty()) {
    json.BeginObject().Key("title").String(cdText.album).Key("performer").String(cdText.albumArtist);
    json.Key("tracks").BeginArray();
    for (const auto& [number, track] : cdText.tracks) {
      json.BeginObject().Key("number").Number(number).Key("title").String(track.title);
      json.Key("performer").String(track.artist).EndObject();
    }
    json.EndArray().EndObject();
  } else {
    json.Null();
  }
  // Writes two keys into an object the caller has already begun and must still end, which leaves
  // room for the keys each database adds of its own.
  const auto answer = [&json](const ripper::DatabaseAnswer& said) {
    json.Key("state").String(StateKey(said.state)).Key("reason");
    said.reason.empty() ? json.Null() : json.String(said.reason);
  };
  json.Key("musicbrainz").BeginObject();
  answer(lookup.musicBrainz);
  json.Key("releases").BeginArray();
  for (const auto& release : lookup.releases) {
    json.BeginObject().Key("id").String(release.id).Key("title").String(release.title);
    json.Key("artist").String(release.artist).Key("date").String(release.date).Key("country").String(release.country);
    json.Key("barcode").String(release.barcode).Key("disc").Number(release.mediumPosition);
    json.Key("discs").Number(release.mediumCount).EndObject();
  }
  json.EndArray().EndObject();
  json.Key("accuraterip").BeginObject();
  answer(lookup.accurateRip);
  // The count and the tracks key are written whatever the state, so a script finds the same shape;
  // the array is filled only when the disc was found.
  json.Key("pressings").Number(static_cast<std::int64_t>(lookup.pressings.pressings.size()));
  json.Key("tracks").BeginArray();
  if (lookup.accurateRip.state == State::Found) {
    for (const auto& [number, index] : AnsweredTracks(report.disc)) {
      const std::vector<int> confidences = Confidences(lookup.pressings, index);
      int total = 0;
      for (const int confidence : confidences) total += confidence;
      json.BeginObject().Key("number").Number(number).Key("submissions").Number(total);
      json.Key("confidences").BeginArray();
      for (const int confidence : confidences) json.Number(confidence);
      json.EndArray().EndObject();
    }
  }
  json.EndArray().EndObject();
  json.EndObject();
  return json.Text();
}

}  // namespace pelorin::cli
