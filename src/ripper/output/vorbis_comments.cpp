#include "ripper/output/vorbis_comments.h"

#include "ripper/output/safe_name.h"

namespace pelorin::ripper {

std::string CommentText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (length > 1) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    ++i;
    if (length == 0) {
      // Latin-1, as CD-Text's texts are: the byte's own code point in UTF-8.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += (byte < 0x20 && byte != '\n') || byte == 0x7F ? ' ' : static_cast<char>(byte);
    }
  }
  return out;
}

Comments VorbisCommentsFor(const DiscTags& tags, const PlannedFile& file) {
  Comments comments;
  const auto add = [&](const char* key, const std::string& value) {
    if (!value.empty()) comments.emplace_back(key, CommentText(value));
  };
  const TrackTags* track = file.OfATrack() ? tags.Track(file.number) : nullptr;
  const bool ownArtist = track != nullptr && !track->artist.empty();
  if (track != nullptr) add("TITLE", track->title);
  if (file.OfATrack()) {
    add("ARTIST", ownArtist ? track->artist : tags.albumArtist);
    add("ARTISTSORT", ownArtist ? track->artistSort : tags.albumArtistSort);
  }
  add("ALBUM", tags.album);
  add("ALBUMARTIST", tags.albumArtist);
  add("ALBUMARTISTSORT", tags.albumArtistSort);
  if (file.OfATrack()) add("TRACKNUMBER", std::to_string(file.number));
  if (tags.trackTotal > 0) add("TRACKTOTAL", std::to_string(tags.trackTotal));
  // CD-Text does not say which disc of a set it is.
  if (tags.discTotal > 0) {
    add("DISCNUMBER", std::to_string(tags.discNumber));
    add("DISCTOTAL", std::to_string(tags.discTotal));
  }
  add("DATE", tags.date);
  if (track != nullptr) add("ISRC", track->isrc);
  add("BARCODE", tags.catalog);
  add("MUSICBRAINZ_DISCID", tags.musicBrainzDiscId);
  add("MUSICBRAINZ_ALBUMID", tags.musicBrainzReleaseId);
  add("MUSICBRAINZ_RELEASEGROUPID", tags.musicBrainzReleaseGroupId);
  // One field an artist, as taggers write a credit of several.
  for (const std::string& id : tags.musicBrainzAlbumArtistIds) add("MUSICBRAINZ_ALBUMARTISTID", id);
  if (track != nullptr) {
    for (const std::string& id : track->musicBrainzArtistIds) add("MUSICBRAINZ_ARTISTID", id);
    // The recording is what taggers call the track; the track on the release has its own id.
    add("MUSICBRAINZ_TRACKID", track->musicBrainzRecordingId);
    add("MUSICBRAINZ_RELEASETRACKID", track->musicBrainzTrackId);
  }
  return comments;
}

}  // namespace pelorin::ripper
