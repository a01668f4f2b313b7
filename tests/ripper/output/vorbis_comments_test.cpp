/*
 * Pins the exact list of tag fields made from a disc's tags and one planned file, and the cleaning
 * of a single value's text. The first test fills a DiscTags and passes it to VorbisCommentsFor
 * with a small PlannedFile. It compares whole lists, so the order of the fields counts as much as
 * their values. CommentText is checked separately, on a table of byte strings.
 */
#include "ripper/output/vorbis_comments.h"

#include <gtest/gtest.h>

namespace pelorin::ripper {
namespace {

// The wholeTrack flag earns a file its TRACKNUMBER: the range at the end of the first test also
// has number 1, but leaves the flag alone and gets none.
PlannedFile Track(int number) {
  PlannedFile file;
  file.number = number;
  file.wholeTrack = true;
  return file;
}

TEST(RipperVorbisCommentsTest, WhatIsKnownOfTheTrackAndTheDiscInTheirFields) {
  DiscTags tags;
  tags.source = "MusicBrainz";
  tags.album = "Songs";
  tags.albumArtist = "The Band";
  tags.albumArtistSort = "Band, The";
  tags.date = "1999-03-01";
  tags.discNumber = 1;
  tags.discTotal = 2;
  tags.trackTotal = 9;
  tags.catalog = "4006381333931";
  tags.musicBrainzDiscId = "disc.id-";
  tags.musicBrainzReleaseId = "rel";
  tags.musicBrainzAlbumArtistIds = {"band"};
  tags.musicBrainzReleaseGroupId = "group";
  // Keyed by track number, so Track(3) finds this entry and Track(4) finds nothing.
  tags.tracks[3] = {.title = "Third", .artist = "Guest & The Band", .artistSort = "Guest & Band, The",
                    .isrc = "GBAYE6700149", .musicBrainzTrackId = "trk", .musicBrainzRecordingId = "rec",
                    .musicBrainzArtistIds = {"guest", "band"}};
  // The recording id goes out as MUSICBRAINZ_TRACKID and the track id as
  // MUSICBRAINZ_RELEASETRACKID, so "rec" and "trk" are not swapped here. A list of ids gives one
  // field per id, in the list's order.
  EXPECT_EQ(VorbisCommentsFor(tags, Track(3)),
            (Comments{{"TITLE", "Third"}, {"ARTIST", "Guest & The Band"}, {"ARTISTSORT", "Guest & Band, The"},
                      {"ALBUM", "Songs"}, {"ALBUMARTIST", "The Band"}, {"ALBUMARTISTSORT", "Band, The"},
                      {"TRACKNUMBER", "3"}, {"TRACKTOTAL", "9"}, {"DISCNUMBER", "1"}, {"DISCTOTAL", "2"},
                      {"DATE", "1999-03-01"}, {"ISRC", "GBAYE6700149"}, {"BARCODE", "4006381333931"},
                      {"MUSICBRAINZ_DISCID", "disc.id-"}, {"MUSICBRAINZ_ALBUMID", "rel"},
                      {"MUSICBRAINZ_RELEASEGROUPID", "group"}, {"MUSICBRAINZ_ALBUMARTISTID", "band"},
                      {"MUSICBRAINZ_ARTISTID", "guest"}, {"MUSICBRAINZ_ARTISTID", "band"},
                      {"MUSICBRAINZ_TRACKID", "rec"}, {"MUSICBRAINZ_RELEASETRACKID", "trk"}}));
  // A track the release does not list still has its number and the disc's fields, its artist
  // the album's.
  const Comments unlisted = VorbisCommentsFor(tags, Track(4));
  // With no title known, TITLE is left out and ARTIST moves up to index 0.
  EXPECT_EQ(unlisted[0], (std::pair<std::string, std::string>{"ARTIST", "The Band"}));
  EXPECT_EQ(unlisted[1], (std::pair<std::string, std::string>{"ARTISTSORT", "Band, The"}));
  // Nothing known: the number and the disc id, nothing written empty.
  DiscTags none;
  none.musicBrainzDiscId = "d";
  EXPECT_EQ(VorbisCommentsFor(none, Track(1)), (Comments{{"TRACKNUMBER", "1"}, {"MUSICBRAINZ_DISCID", "d"}}));
  PlannedFile range;
  range.number = 1;
  EXPECT_EQ(VorbisCommentsFor(none, range), (Comments{{"MUSICBRAINZ_DISCID", "d"}}));
}

// Each control character gives one space: the tab, the escape and the delete in the third row
// leave its length at eight.
TEST(RipperVorbisCommentsTest, ValuesAreUtf8WithoutControlCharacters) {
  struct Case {
    const char* text;
    const char* comment;
  } const cases[] = {
      {"Caf\xc3\xa9", "Caf\xc3\xa9"},            // UTF-8 stays
      {"Caf\xe9", "Caf\xc3\xa9"},                // Latin-1 becomes UTF-8
      {"a\tb\x1b[0m\x7f", "a b [0m "},            // control characters become spaces
      {"two\nlines", "two\nlines"},              // a comment may hold lines
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate is no character: three Latin-1 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(CommentText(c.text), c.comment) << c.text;
}

}  // namespace
}  // namespace pelorin::ripper
