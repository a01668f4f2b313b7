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
  if (track != nullptr) {
    add("TITLE", track->title);
    add("ARTIST", track->artist.empty() ? tags.albumArtist : track->artist);
  } else if (file.OfATrack()) {
    add("ARTIST", tags.albumArtist);
  }
  add("ALBUM", tags.album);
  add("ALBUMARTIST", tags.albumArtist);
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
  add("MUSICBRAINZ_ALBUMARTISTID", tags.musicBrainzAlbumArtistId);
  if (track != nullptr) {
    add("MUSICBRAINZ_ARTISTID", track->musicBrainzArtistId);
    // The recording is what taggers call the track; the track on the release has its own id.
    add("MUSICBRAINZ_TRACKID", track->musicBrainzRecordingId);
    add("MUSICBRAINZ_RELEASETRACKID", track->musicBrainzTrackId);
  }
  return comments;
}

}  // namespace pelorin::ripper
