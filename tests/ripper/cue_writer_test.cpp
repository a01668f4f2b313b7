// The cue sheet written after a rip: the disc's identifiers, and the files this rip put in place.
#include "ripper/cue_writer.h"

#include <gtest/gtest.h>

#include "ripper/cddb_id.h"
#include "ripper/ripped_file.h"

namespace pelorin::ripper {
namespace {

// Checks the text of the cue sheet made from a rip's summary, and the fixed-width form of the CDDB
// identifier. Placed makes one file result whose place decides whether it is listed and whose two
// flags decide its FLAGS line; copyPermitted belongs to the planned file, preEmphasis to the
// result. The name ends in .mp3 whatever format is later asked for.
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
  // Files 3 and 4 are left out and the others keep their numbers, so the sheet goes from track 02
  // to 05. The four listed files cover each combination of the flags.
  summary.files = {Placed(1, FilePlace::Kind::Final, false, false), Placed(2, FilePlace::Kind::Final, true, false),
                   Placed(3, FilePlace::Kind::Marked, false, false), Placed(4, FilePlace::Kind::NotWritten, false, false),
                   Placed(5, FilePlace::Kind::Final, false, true), Placed(6, FilePlace::Kind::Final, true, true)};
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
            "    INDEX 01 00:00:00\n");
  // FLAC goes under WAVE; no identifiers, no remarks; nothing in place, no FILE.
  summary.setup = {};
  // The files stay from above while the identifiers are cleared; a match at position 0 shows that
  // no REM line comes first.
  EXPECT_EQ(CueSheetText(summary, AudioFormat::Flac).rfind("FILE \"track01.mp3\" WAVE\n", 0), 0u);
  summary.files = {Placed(3, FilePlace::Kind::Marked, false, false)};
  EXPECT_EQ(CueSheetText(summary, AudioFormat::Wav), "");
}

// Shorter values are padded on the left, as a0b1c becomes 000A0B1C. Input that is empty, longer
// than eight digits or not purely hexadecimal gives an empty text, never a cut or partial one.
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
