// What the MusicBrainz database says of a disc: the releases whose media hold its disc id, each
// with the medium that matched and that medium's tracks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_tags.h"
#include "ripper/result.h"

namespace pelorin::ripper {

struct MusicBrainzTrack {
  int position = 0;               // on the medium, from 1
  std::string title;
  std::string artist;             // the credit as printed: names and join phrases
  std::string artistSort;         // the same with each artist's sort name
  std::vector<std::string> artistIds;  // every credited artist, in order
  std::string id;                 // the track
  std::string recordingId;
};

struct MusicBrainzRelease {
  std::string id;
  std::string title;
  std::string artist;
  std::string artistSort;
  std::vector<std::string> artistIds;
  std::string releaseGroupId;
  std::string date;
  std::string country;
  std::string barcode;
  int mediumPosition = 1;         // the medium holding the disc, in the release
  int mediumCount = 1;
  std::vector<MusicBrainzTrack> tracks;

  // The tags for `disc`: the medium's track at position p is the disc's p-th audio track.
  DiscTags TagsFor(const DiscLayout& disc, std::string_view discId) const;
};

// A body no larger than this is read; a bigger one is refused whole before it is parsed.
inline constexpr std::size_t kMaxMusicBrainzResponseBytes = 4 * 1024 * 1024;

// The body of /ws/2/discid/ID?inc=recordings+artist-credits+release-groups&fmt=json. Releases without a medium
// that holds `discId` are left out; fields of the wrong type are refused with the place named.
// Texts are kept as the database gave them (file names and tags make them safe where they go).
Result<std::vector<MusicBrainzRelease>> ParseMusicBrainzDiscAnswer(std::span<const std::uint8_t> body,
                                                                    std::string_view discId);

}  // namespace pelorin::ripper
