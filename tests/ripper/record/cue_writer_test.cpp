// The cue sheet written after a rip: the disc's identifiers, and the files this rip put in place.
#include "ripper/record/cue_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ripper/disc/cddb_id.h"
#include "ripper/ripped_file.h"
#include "support/temp_dir.h"

namespace pelorin::ripper {
namespace {

FileResult Placed(int number, FilePlace::Kind place, bool copyPermitted, bool preEmphasis) {
  FileResult file = testing::RippedFile(number, 300);
  char name[32];
  std::snprintf(name, sizeof name, "track%02d.mp3", number);
  file.planned.name = name;
  file.planned.copyPermitted = copyPermitted;
  file.preEmphasis = preEmphasis;
  file.place.kind = place;
  return file;
}

TEST(RipperCueWriterTest, ListsOnlyTheFilesUnderTheirFinalNamesWithTheirFlags) {
  RipSummary summary;
  summary.setup.cddbId = "0A02B803";
  summary.setup.musicBrainzId = "abc.def_-";
  summary.files = {Placed(1, FilePlace::Kind::Final, false, false), Placed(2, FilePlace::Kind::Final, true, false),
                   Placed(3, FilePlace::Kind::Marked, false, false), Placed(4, FilePlace::Kind::NotWritten, false, false),
                   Placed(5, FilePlace::Kind::Final, false, true), Placed(6, FilePlace::Kind::Final, true, true),
                   Placed(7, FilePlace::Kind::Final, false, false), Placed(8, FilePlace::Kind::Final, true, true)};
  summary.files[6].planned.fourChannels = summary.files[7].planned.fourChannels = true;
  EXPECT_EQ(CueSheetText(summary, AudioFormat::Mp3),
            "REM DISCID 0A02B803\n"
            "REM MUSICBRAINZ_DISCID abc.def_-\n"
            "FILE \"track01.mp3\" MP3\n"
            "  TRACK 01 AUDIO\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track02.mp3\" MP3\n"
            "  TRACK 02 AUDIO\n"
            "    FLAGS DCP\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track05.mp3\" MP3\n"
            "  TRACK 05 AUDIO\n"
            "    FLAGS PRE\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track06.mp3\" MP3\n"
            "  TRACK 06 AUDIO\n"
            "    FLAGS DCP PRE\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track07.mp3\" MP3\n"
            "  TRACK 07 AUDIO\n"
            "    FLAGS 4CH\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track08.mp3\" MP3\n"
            "  TRACK 08 AUDIO\n"
            "    FLAGS DCP 4CH PRE\n"
            "    INDEX 01 00:00:00\n");
  // FLAC goes under WAVE; no identifiers, no remarks; nothing in place, no FILE.
  summary.setup = {};
  EXPECT_EQ(CueSheetText(summary, AudioFormat::Flac).rfind("FILE \"track01.mp3\" WAVE\n", 0), 0u);
  summary.files = {Placed(3, FilePlace::Kind::Marked, false, false)};
  EXPECT_EQ(CueSheetText(summary, AudioFormat::Wav), "");
}

// Read back by Debian's cuetools, which nobody here wrote: the pregap at the end of the file
// before its track, the hidden frames before track 1, the catalogue number, the ISRC, the texts
// and the pre-emphasis come back as the sheet meant them.
TEST(RipperCueWriterTest, PregapsCodesAndTextsAsCuetoolsReadThem) {
  testing::TempDir dir;
  const auto tool = [&](const std::string& command) {
    const std::string out = dir.File("out.txt");
    const int status = std::system((command + " > " + out + " 2>/dev/null").c_str());
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    return status == 0 ? text.str() : std::string("(failed)");
  };
  if (tool("command -v cueprint cuebreakpoints cueconvert") == "(failed)") GTEST_SKIP() << "cuetools are the oracle";
  RipSummary summary;
  FileResult first = Placed(1, FilePlace::Kind::Final, false, true);
  first.planned.start = 150;
  first.planned.end = 1050;
  first.planned.wholeTrack = true;
  FileResult second = Placed(2, FilePlace::Kind::Final, true, false);
  second.planned.start = 1050;
  second.planned.end = 1800;
  second.planned.wholeTrack = true;
  summary.files = {first, second};
  DiscTags tags;
  tags.album = "Songs \"live\"";
  tags.albumArtist = "The Band";
  tags.catalog = "4006381333931";
  tags.tracks[1] = {.title = "One", .artist = "", .isrc = "GBAYE6700149"};
  tags.tracks[2] = {.title = "Two\nlines", .artist = "Guest", .isrc = "not an isrc"};
  // Track 2's pregap starts 75 frames before it, inside track 1's file; track 1's is the
  // 150 hidden frames before it, which no file holds.
  const std::string sheet = CueSheetText(summary, AudioFormat::Wav, {.tags = &tags, .pregapStarts = {{1, 0}, {2, 975}}});
  EXPECT_EQ(sheet,
            "CATALOG 4006381333931\n"
            "TITLE \"Songs 'live'\"\n"
            "PERFORMER \"The Band\"\n"
            "FILE \"track01.mp3\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    TITLE \"One\"\n"
            "    FLAGS PRE\n"
            "    ISRC GBAYE6700149\n"
            "    PREGAP 00:02:00\n"
            "    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n"
            "    TITLE \"Two lines\"\n"
            "    PERFORMER \"Guest\"\n"
            "    FLAGS DCP\n"
            "    INDEX 00 00:11:00\n"
            "FILE \"track02.mp3\" WAVE\n"
            "    INDEX 01 00:00:00\n");
  {
    std::ofstream(dir.File("rip.cue")) << sheet;
  }
  const std::string cue = dir.File("rip.cue");
  EXPECT_EQ(tool("cuebreakpoints --prepend-gaps " + cue), "0:11.00\n");
  EXPECT_EQ(tool("cueprint -d '%P|%T\\n' -t '%n|%t|%p|%i\\n' " + cue),
            "The Band|Songs 'live'\n1|One||GBAYE6700149\n2|Two lines|Guest|\n");
  const std::string toc = tool("cueconvert -i cue -o toc " + cue);
  EXPECT_NE(toc.find("CATALOG \"4006381333931\""), std::string::npos) << toc;
  EXPECT_NE(toc.find("PRE_EMPHASIS"), std::string::npos) << toc;
  EXPECT_NE(toc.find("ZERO 00:02:00"), std::string::npos) << toc;
  EXPECT_NE(toc.find("COPY"), std::string::npos) << toc;

  // The hidden frames ripped as track 0: they open track 1 at its INDEX 00, and no PREGAP is left
  // to stand for them. Without track 1's file after it, a sheet has nowhere to put them.
  FileResult hidden = Placed(0, FilePlace::Kind::Final, false, false);
  hidden.planned.start = 0;
  hidden.planned.end = 150;
  hidden.planned.hiddenTrack = true;
  summary.files.insert(summary.files.begin(), hidden);
  const std::string withHidden =
      CueSheetText(summary, AudioFormat::Wav, {.tags = &tags, .pregapStarts = {{1, 0}, {2, 975}}});
  EXPECT_EQ(withHidden.substr(withHidden.find("FILE"), withHidden.find("  TRACK 02") - withHidden.find("FILE")),
            "FILE \"track00.mp3\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    TITLE \"One\"\n"
            "    FLAGS PRE\n"
            "    ISRC GBAYE6700149\n"
            "    INDEX 00 00:00:00\n"
            "FILE \"track01.mp3\" WAVE\n"
            "    INDEX 01 00:00:00\n");
  {
    std::ofstream(dir.File("hidden.cue")) << withHidden;
  }
  // The hidden file makes no track of its own, and the later breakpoints stay where they were.
  EXPECT_EQ(tool("cueprint -t '%n|%t\\n' " + dir.File("hidden.cue")), "1|One\n2|Two lines\n");
  EXPECT_EQ(tool("cuebreakpoints --prepend-gaps " + dir.File("hidden.cue")), "0:11.00\n");
  summary.files = {hidden, second};
  EXPECT_EQ(CueSheetText(summary, AudioFormat::Wav).find("track00"), std::string::npos);
}

TEST(RipperCddbIdTest, AlwaysEightUpperCaseDigits) {
  struct Case {
    const char* control;
    const char* text;
  } const cases[] = {
      {"2500CB05", "2500CB05"}, {"2001801", "02001801"}, {"a0b1c", "000A0B1C"}, {"0", "00000000"},
      {"", ""},                 {"123456789", ""},       {"12G4", ""},        {"-1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CddbIdText(c.control), c.text) << c.control;
}

}  // namespace
}  // namespace pelorin::ripper
