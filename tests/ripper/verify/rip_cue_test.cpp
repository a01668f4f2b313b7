// What a verify reads of a rip's records: the cue sheet's files and INDEX 01 places, in the
// layouts rips write them, and the table of contents of the log the rip wrote.
#include <gtest/gtest.h>

#include "ripper/record/rip_log.h"
#include "ripper/verify/log_toc.h"
#include "ripper/verify/rip_cue.h"

namespace pelorin::ripper {
namespace {

struct Placed {
  int number;
  std::size_t file;
  std::int32_t index1;
  std::int32_t pregap;
  bool operator==(const Placed&) const = default;
};

std::vector<Placed> Places(const CueSheetFiles& sheet) {
  std::vector<Placed> out;
  for (const CueTrack& track : sheet.tracks) out.push_back({track.number, track.file, track.index1, track.pregap});
  return out;
}

TEST(RipCueTest, TracksArePlacedWhereTheirIndex01Lies) {
  struct Case {
    const char* name;
    const char* sheet;
    std::vector<std::string> files;
    std::vector<Placed> tracks;
  };
  const Case cases[] = {
      {"a file a track, pregaps at the end of the file before",
       "REM DISCID 2500CB05\nFILE \"track01.wav\" WAVE\n  TRACK 01 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:40:00\nFILE \"track02.wav\" WAVE\n    INDEX 01 00:00:00\n",
       {"track01.wav", "track02.wav"},
       {{1, 0, 0, 150}, {2, 1, 0, 0}}},
      {"one file for the disc, a hidden track before track 1",
       "\xEF\xBB\xBF" "FILE disc.flac WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n"
       "  TRACK 02 AUDIO\r\n    TITLE \"INDEX 01 99:99:99\"\r\n    INDEX 01 01:00:74\r\n    INDEX 02 01:10:00\r\n",
       {"disc.flac"},
       {{1, 0, 150, 0}, {2, 0, 60 * 75 + 74, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = ParseCueSheet(c.sheet);
    ASSERT_TRUE(sheet.Ok()) << sheet.Error();
    EXPECT_EQ(sheet->files, c.files);
    EXPECT_EQ(Places(*sheet), c.tracks);
  }
}

TEST(RipCueTest, ASheetThatPlacesNothingIsRefusedWithItsLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", "line 1: a TRACK before any FILE"},
      {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n", "line 3: a track without INDEX 01"},
      {"FILE \"a.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n", "line 4: track numbers must rise"},
      {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n", "line 3: an INDEX that is not 'INDEX nn MM:SS:FF'"},
      {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 01 00:01:00\n", "line 4: INDEX 01 given twice"},
      {"FILE \"a.wav WAVE\n", "line 1: a FILE without a name"},
      {"REM nothing\n", "no track in the cue sheet"},
  };
  for (const auto& [text, why] : cases) {
    const auto sheet = ParseCueSheet(text);
    ASSERT_FALSE(sheet.Ok()) << text;
    EXPECT_EQ(sheet.Error(), why);
  }
}

// The log's table is read back as the rip wrote it, data tracks and lead-out included; a log cut
// inside the table gives none.
TEST(LogTocTest, TheTableIsReadAsTheLogWroteIt) {
  DiscLayout disc;
  disc.tracks = {{.number = 1, .start = 0, .length = 3000, .audio = true, .preEmphasis = true},
                 {.number = 2, .start = 3000, .length = 600, .audio = true},
                 {.number = 3, .start = 15000, .length = 9000, .audio = false}};
  disc.leadOut = 24000;
  const std::string log = RipLogText({}, disc, {.program = "pelorin 1.4", .date = "d"});
  const auto read = TocOfRipLog(log);
  ASSERT_TRUE(read.has_value()) << log;
  ASSERT_EQ(read->tracks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read->tracks[i].number, disc.tracks[i].number);
    EXPECT_EQ(read->tracks[i].start, disc.tracks[i].start);
    EXPECT_EQ(read->tracks[i].length, disc.tracks[i].length);
    EXPECT_EQ(read->tracks[i].audio, disc.tracks[i].audio);
  }
  EXPECT_EQ(read->leadOut, 24000);
  EXPECT_FALSE(TocOfRipLog(log.substr(0, log.find("  Lead-out"))).has_value());
  EXPECT_FALSE(TocOfRipLog("not a log\n").has_value());
}

}  // namespace
}  // namespace pelorin::ripper
