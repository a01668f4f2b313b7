#include "ripper/record/playlist.h"

#include <gtest/gtest.h>

#include "ripper/ripped_file.h"

namespace pelorin::ripper {
namespace {

FileResult Placed(int number, std::int32_t frames, FilePlace::Kind place) {
  FileResult file = testing::RippedFile(number, frames);
  file.planned.wholeTrack = true;
  file.planned.name = "0" + std::to_string(number) + " name.flac";
  file.place.kind = place;
  return file;
}

// Only what this rip put in place is listed, by the names beside the playlist; a title cannot
// break an entry into two lines.
TEST(RipperPlaylistTest, ListsTheFilesInPlaceWithTheirLengthsAndTitles) {
  RipSummary summary;
  summary.files = {Placed(1, 3000, FilePlace::Kind::Final), Placed(2, 1000, FilePlace::Kind::Marked),
                   Placed(3, 4538, FilePlace::Kind::Final), Placed(4, 75, FilePlace::Kind::Final)};
  DiscTags tags;
  tags.albumArtist = "The Quiet Ensemble";
  tags.tracks[1] = {.title = "Overture"};
  tags.tracks[3] = {.title = "Two\nLines", .artist = "Guest"};
  EXPECT_EQ(PlaylistText(summary, tags),
            "#EXTM3U\n"
            "#EXTINF:40,The Quiet Ensemble - Overture\n"
            "01 name.flac\n"
            "#EXTINF:61,Guest - Two Lines\n"
            "03 name.flac\n"
            "#EXTINF:1,The Quiet Ensemble - Track 04\n"
            "04 name.flac\n");
  EXPECT_EQ(PlaylistText(RipSummary{}, DiscTags{}), "#EXTM3U\n");
}

}  // namespace
}  // namespace pelorin::ripper
