#include "ripper/musicbrainz/musicbrainz_release.h"

#include <nlohmann/json.hpp>

namespace pelorin::ripper {
namespace {

using nlohmann::json;

// Releases, media and tracks a disc could have; an answer past these is not one for a disc.
constexpr std::size_t kMaxReleases = 500;
constexpr std::size_t kMaxMedia = 200;
constexpr std::size_t kMaxTracks = 99;
// A title longer than this is no title; it is cut rather than carried into every tag.
constexpr std::size_t kMaxTextBytes = 1024;

// Reads what the answer holds, noting the first thing of the wrong shape; nothing here throws.
class Reader {
 public:
  std::string Text(const json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return {};
    if (!found->is_string()) {
      Wrong(where + "." + key + " is not a text");
      return {};
    }
    std::string text = found->get_ref<const std::string&>();
    if (text.size() > kMaxTextBytes) text.resize(kMaxTextBytes);
    return text;
  }
  int Number(const json& object, const char* key, const std::string& where, int fallback) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return fallback;
    if (!found->is_number_integer() || found->get<std::int64_t>() < 0 || found->get<std::int64_t>() > 10000) {
      Wrong(where + "." + key + " is not a small whole number");
      return fallback;
    }
    return static_cast<int>(found->get<std::int64_t>());
  }
  const json* Array(const json& object, const char* key, const std::string& where, std::size_t max) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    if (!found->is_array()) {
      Wrong(where + "." + key + " is not a list");
      return nullptr;
    }
    if (found->size() > max) {
      Wrong(where + "." + key + " has " + std::to_string(found->size()) + " entries, more than a disc can have");
      return nullptr;
    }
    return &*found;
  }
  bool Object(const json& value, const std::string& where) {
    if (value.is_object()) return true;
    Wrong(where + " is not an object");
    return false;
  }
  // "Name1 & Name2": each credit's name and its join phrase, as the release prints them; the
  // same with each artist's sort name, and every artist's id, as taggers keep them.
  struct Credited {
    std::string name;
    std::string sortName;
    std::vector<std::string> ids;
  };
  Credited Credit(const json& object, const std::string& where) {
    Credited out;
    const json* credits = Array(object, "artist-credit", where, 100);
    if (credits == nullptr) return out;
    for (std::size_t i = 0; i < credits->size(); ++i) {
      const json& credit = (*credits)[i];
      const std::string place = where + ".artist-credit[" + std::to_string(i) + "]";
      if (!Object(credit, place)) return out;
      const std::string name = Text(credit, "name", place);
      const std::string join = Text(credit, "joinphrase", place);
      std::string sortName;
      const auto artist = credit.find("artist");
      if (artist != credit.end() && artist->is_object()) {
        sortName = Text(*artist, "sort-name", place + ".artist");
        if (std::string id = Text(*artist, "id", place + ".artist"); !id.empty()) out.ids.push_back(std::move(id));
      }
      out.name += name + join;
      // An artist without a sort name sorts under the name credited.
      out.sortName += (sortName.empty() ? name : sortName) + join;
    }
    if (out.name.size() > kMaxTextBytes) out.name.resize(kMaxTextBytes);
    if (out.sortName.size() > kMaxTextBytes) out.sortName.resize(kMaxTextBytes);
    return out;
  }
  void Wrong(std::string why) {
    if (error.empty()) error = std::move(why);
  }

  std::string error;
};

bool HoldsDisc(const json& medium, std::string_view discId, Reader& reader, const std::string& where) {
  const json* discs = reader.Array(medium, "discs", where, 1000);
  if (discs == nullptr) return false;
  for (const json& disc : *discs) {
    if (disc.is_object() && reader.Text(disc, "id", where + ".discs") == discId) return true;
  }
  return false;
}

}  // namespace

Result<std::vector<MusicBrainzRelease>> ParseMusicBrainzDiscAnswer(std::span<const std::uint8_t> body,
                                                                    std::string_view discId) {
  using Answer = Result<std::vector<MusicBrainzRelease>>;
  if (body.size() > kMaxMusicBrainzResponseBytes) {
    return Answer::Fail("the answer is " + std::to_string(body.size()) + " bytes, more than a disc's");
  }
  const json answer = json::parse(body.begin(), body.end(), nullptr, false);
  if (answer.is_discarded()) return Answer::Fail("the answer is not JSON");
  Reader reader;
  if (!reader.Object(answer, "the answer")) return Answer::Fail(reader.error);
  const json* releases = reader.Array(answer, "releases", "the answer", kMaxReleases);
  if (releases == nullptr) return Answer::Fail(reader.error.empty() ? "the answer names no releases" : reader.error);

  std::vector<MusicBrainzRelease> found;
  for (std::size_t r = 0; r < releases->size() && reader.error.empty(); ++r) {
    const json& entry = (*releases)[r];
    const std::string where = "releases[" + std::to_string(r) + "]";
    if (!reader.Object(entry, where)) break;
    MusicBrainzRelease release;
    release.id = reader.Text(entry, "id", where);
    release.title = reader.Text(entry, "title", where);
    release.date = reader.Text(entry, "date", where);
    release.country = reader.Text(entry, "country", where);
    release.barcode = reader.Text(entry, "barcode", where);
    Reader::Credited credit = reader.Credit(entry, where);
    release.artist = std::move(credit.name);
    release.artistSort = std::move(credit.sortName);
    release.artistIds = std::move(credit.ids);
    const auto group = entry.find("release-group");
    if (group != entry.end() && !group->is_null() && reader.Object(*group, where + ".release-group")) {
      release.releaseGroupId = reader.Text(*group, "id", where + ".release-group");
    }
    const json* media = reader.Array(entry, "media", where, kMaxMedia);
    if (media == nullptr) continue;
    release.mediumCount = static_cast<int>(media->size());
    bool holds = false;
    for (std::size_t m = 0; m < media->size() && !holds && reader.error.empty(); ++m) {
      const json& medium = (*media)[m];
      const std::string place = where + ".media[" + std::to_string(m) + "]";
      if (!reader.Object(medium, place) || !HoldsDisc(medium, discId, reader, place)) continue;
      holds = true;
      release.mediumPosition = reader.Number(medium, "position", place, static_cast<int>(m) + 1);
      const json* tracks = reader.Array(medium, "tracks", place, kMaxTracks);
      if (tracks == nullptr) continue;
      for (std::size_t t = 0; t < tracks->size() && reader.error.empty(); ++t) {
        const json& entryTrack = (*tracks)[t];
        const std::string at = place + ".tracks[" + std::to_string(t) + "]";
        if (!reader.Object(entryTrack, at)) break;
        MusicBrainzTrack track;
        track.position = reader.Number(entryTrack, "position", at, static_cast<int>(t) + 1);
        track.title = reader.Text(entryTrack, "title", at);
        track.id = reader.Text(entryTrack, "id", at);
        Reader::Credited trackCredit = reader.Credit(entryTrack, at);
        track.artist = std::move(trackCredit.name);
        track.artistSort = std::move(trackCredit.sortName);
        track.artistIds = std::move(trackCredit.ids);
        const auto recording = entryTrack.find("recording");
        if (recording != entryTrack.end() && recording->is_object()) {
          track.recordingId = reader.Text(*recording, "id", at + ".recording");
          if (track.title.empty()) track.title = reader.Text(*recording, "title", at + ".recording");
        }
        release.tracks.push_back(std::move(track));
      }
    }
    if (holds) found.push_back(std::move(release));
  }
  if (!reader.error.empty()) return Answer::Fail(reader.error);
  return found;
}

DiscTags MusicBrainzRelease::TagsFor(const DiscLayout& disc, std::string_view discId) const {
  DiscTags tags;
  tags.source = "MusicBrainz";
  tags.album = title;
  tags.albumArtist = artist;
  tags.albumArtistSort = artistSort;
  tags.date = date;
  tags.catalog = barcode;
  tags.discNumber = mediumPosition;
  tags.discTotal = mediumCount;
  tags.musicBrainzReleaseId = id;
  tags.musicBrainzAlbumArtistIds = artistIds;
  tags.musicBrainzReleaseGroupId = releaseGroupId;
  tags.musicBrainzDiscId = std::string(discId);
  std::vector<int> audio;
  for (const auto& track : disc.tracks) {
    if (track.audio) audio.push_back(track.number);
  }
  tags.trackTotal = static_cast<int>(tracks.size());
  for (const MusicBrainzTrack& track : tracks) {
    if (track.position < 1 || static_cast<std::size_t>(track.position) > audio.size()) continue;
    TrackTags& tagged = tags.tracks[audio[static_cast<std::size_t>(track.position - 1)]];
    tagged.title = track.title;
    // A track without a credit of its own is the release's artist's.
    const bool own = !track.artist.empty();
    tagged.artist = own ? track.artist : artist;
    tagged.artistSort = own ? track.artistSort : artistSort;
    tagged.musicBrainzTrackId = track.id;
    tagged.musicBrainzRecordingId = track.recordingId;
    tagged.musicBrainzArtistIds = track.artistIds.empty() ? artistIds : track.artistIds;
  }
  return tags;
}

}  // namespace pelorin::ripper
