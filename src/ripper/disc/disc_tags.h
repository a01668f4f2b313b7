// What is known of a disc and its tracks beyond the audio: from the MusicBrainz database, else
// from the disc's own CD-Text and sub-channel codes. It names the files and tags them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ripper/output/name_pattern.h"

namespace pelorin::ripper {

struct TrackTags {
  std::string title{};
  std::string artist{};
  std::string artistSort{};              // the credit with each artist's sort name: "Beatles, The & Ono, Yoko"
  std::string isrc{};
  std::string musicBrainzTrackId{};      // the track on the release
  std::string musicBrainzRecordingId{};
  std::vector<std::string> musicBrainzArtistIds{};  // every credited artist, in the credit's order
};

struct DiscTags {
  std::string album{};
  std::string albumArtist{};
  std::string albumArtistSort{};
  std::string date{};                    // "1999", "1999-03", "1999-03-01"
  int discNumber = 1;
  int discTotal = 0;                     // the release's discs; 0 when not known (nor, then, the number)
  int trackTotal = 0;                  // the tracks of the medium; 0 when not known
  std::string catalog{};                 // the media catalogue number (or barcode)
  std::string musicBrainzReleaseId{};
  std::vector<std::string> musicBrainzAlbumArtistIds{};
  std::string musicBrainzReleaseGroupId{};
  std::string musicBrainzDiscId{};
  std::string source{};                  // "MusicBrainz", "CD-Text"; empty when nothing is known
  std::map<int, TrackTags> tracks{};     // by the disc's track number

  const TrackTags* Track(int number) const {
    const auto found = tracks.find(number);
    return found == tracks.end() ? nullptr : &found->second;
  }
  // What a file name may say of the track.
  NameFields FieldsFor(int number) const {
    NameFields fields{.track = number, .album = album, .albumArtist = albumArtist, .year = date.substr(0, 4),
                      .disc = discNumber};
    if (const TrackTags* track = Track(number)) {
      fields.title = track->title;
      fields.artist = track->artist;
    }
    if (fields.artist.empty()) fields.artist = albumArtist;
    return fields;
  }
};

}  // namespace pelorin::ripper
