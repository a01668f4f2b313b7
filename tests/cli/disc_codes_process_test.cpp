// What the disc says of itself in its sub-channel and its CD-Text, carried into the rip as a user
// finds it: the hidden frames before track 1, a pregap, the catalogue number, an ISRC and
// pre-emphasis in the cue sheet as cuetools read it back, and in the FLAC tags as metaflac lists
// them; all of it, four channels and CD-Text too, in `pelorin toc`; the files named and tagged
// from CD-Text when MusicBrainz is not asked.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

// Track 1 has 150 frames before its start, track 2 a pregap of 75 frames; a few Q frames of
// the pregaps are damaged, as on a worn disc.
constexpr const char* kDisc = R"({"disc": {"tracks": [
    {"frames": 600, "pregap_frames": 150, "pre_emphasis": true, "isrc": "GBAYE6700149"},
    {"frames": 500, "pregap_frames": 75, "copy_permitted": true},
    {"frames": 400}], "seed": 3, "catalog": "4006381333931"},
  "faults": {"bad_q_crc": [{"first_frame": 700, "end_frame": 810, "every": 4}]}})";

TEST(CliDiscCodesProcessTest, PregapsCodesAndFlagsReachTheCueSheetAndTheTags) {
  if (RunProcess({"cuebreakpoints", "--version"}).status != 0 || RunProcess({"metaflac", "--version"}).status != 0) {
    GTEST_SKIP() << "cuetools and metaflac are the oracles";
  }
  TempDir dir;
  WriteText(dir.Path() / "disc.json", kDisc);
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", dir.File("out"), "-f", "flac", "--offline"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const std::string cue = ReadText(dir.Path() / "out" / "rip.cue");
  EXPECT_EQ(cue.substr(cue.find("CATALOG")),
            "CATALOG 4006381333931\n"
            "FILE \"track01.flac\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    FLAGS PRE\n"
            "    ISRC GBAYE6700149\n"
            "    PREGAP 00:02:00\n"
            "    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n"
            "    FLAGS DCP\n"
            "    INDEX 00 00:08:00\n"
            "FILE \"track02.flac\" WAVE\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track03.flac\" WAVE\n"
            "  TRACK 03 AUDIO\n"
            "    INDEX 01 00:00:00\n");
  const auto breaks = RunProcess({"cuebreakpoints", "--prepend-gaps", dir.File("out/rip.cue")});
  EXPECT_EQ(breaks.out, "0:08.00\n");
  const auto tags = RunProcess({"metaflac", "--show-tag=ISRC", "--show-tag=BARCODE", dir.File("out/track01.flac")});
  EXPECT_EQ(tags.out, "ISRC=GBAYE6700149\nBARCODE=4006381333931\n");
  const auto second = RunProcess({"metaflac", "--show-tag=ISRC", dir.File("out/track02.flac")});
  EXPECT_EQ(second.out, "");
}

// MP3 files take the codes as FLAC files do, in the frames taggers read them from.
TEST(CliDiscCodesProcessTest, TheSubChannelsCodesReachMp3TagsToo) {
  if (RunProcess({"/usr/bin/python3", "-c", "import mutagen"}).status != 0) GTEST_SKIP() << "python3's mutagen is the oracle";
  TempDir dir;
  WriteText(dir.Path() / "disc.json", kDisc);
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", dir.File("out"), "-f", "mp3", "--offline",
                               "--single-pass", "-t", "1"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const auto tags = RunProcess({"/usr/bin/python3", "-c",
                                "import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                "print(t['TSRC'].text[0], t['TXXX:BARCODE'].text[0])",
                                dir.File("out/track01.mp3")});
  EXPECT_EQ(tags.status, 0) << tags.err;
  EXPECT_EQ(tags.out, "GBAYE6700149 4006381333931\n");
}

// Four tracks: pregaps before tracks 2 and 3, INDEX 02 and 03 in track 2, ISRCs on tracks 1
// and 2, a catalogue number; track 1 starts at frame 0, so the rip reads every frame there is.
constexpr const char* kIndexedTracks = R"("tracks": [
    {"frames": 700, "isrc": "GBAYE6700149"},
    {"frames": 900, "pregap_frames": 75, "indexes": [300, 600], "isrc": "USRC17607839"},
    {"frames": 500, "pregap_frames": 40},
    {"frames": 400}], "seed": 9, "catalog": "4006381333931")";

std::string IndexedDisc(const std::string& rest) { return std::string(R"({"disc": {)") + kIndexedTracks + "}" + rest + "}"; }

// What the rip finds in the sub-channel equals the disc, whether the drive gives Q with the audio
// (then no sub-channel read of its own) or not (then the search finds the same); on a worn disc
// whatever good frames decide is right, and a change that damage covers is said in the log and
// left out rather than guessed.
TEST(CliDiscCodesProcessTest, TheRipFindsPregapsIndexesAndCodesFromTheSubChannel) {
  const nlohmann::json pregaps = nlohmann::json::parse(R"([null, 700, 1675, null])");
  const nlohmann::json allIndexes =
      nlohmann::json::parse(R"([[], [{"number": 2, "start": 1075}, {"number": 3, "start": 1375}], [], []])");
  const nlohmann::json wornIndexes = nlohmann::json::parse(R"([[], [{"number": 3, "start": 1375}], [], []])");
  const nlohmann::json isrcs = nlohmann::json::parse(R"(["GBAYE6700149", "USRC17607839", null, null])");
  struct Case {
    const char* name;
    std::string disc;
    const char* source;  // the start of what the log says of the sub-channel
    const nlohmann::json& indexes;
    std::vector<std::string> unseen;
  } const cases[] = {
      {"Q with the audio", IndexedDisc(""), "with the audio (READ CD, formatted Q), no read of its own", allIndexes, {}},
      {"a drive that gives no Q with the audio", IndexedDisc(R"(, "profile": {"sub_channel_with_audio": false})"),
       "single-frame reads after the audio: the drive gives none with it", allIndexes, {}},
      // Every ninth frame from 2 to 1600 misses every change and the frame before it; a scratch
      // covers the start of INDEX 02.
      {"a worn disc",
       IndexedDisc(R"(, "faults": {"bad_q_crc": [{"first_frame": 2, "end_frame": 1600, "every": 9},
                                                 {"first_frame": 1073, "end_frame": 1077}]})"),
       "with the audio (READ CD, formatted Q), no read of its own", wornIndexes,
       {"track 02: its INDEX 02 begins in frames 1073 to 1077, where the Q sub-channel failed its check"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteText(dir.Path() / "disc.json", c.disc);
    const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", dir.File("out"), "--offline",
                                 "--single-pass", "--json"});
    ASSERT_EQ(rip.status, 0) << rip.err;
    const auto disc = nlohmann::json::parse(rip.out)["summary"]["disc"];
    EXPECT_EQ(disc["catalog"], "4006381333931");
    EXPECT_NE(disc["subchannel"].get<std::string>().find(c.source), std::string::npos) << disc["subchannel"];
    EXPECT_EQ(disc["unseen"], nlohmann::json(c.unseen));
    ASSERT_EQ(disc["tracks"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(disc["tracks"][i]["pregap_start"], pregaps[i]) << i + 1;
      EXPECT_EQ(disc["tracks"][i]["indexes"], c.indexes[i]) << i + 1;
      EXPECT_EQ(disc["tracks"][i]["isrc"], isrcs[i]) << i + 1;
    }
    const std::string log = ReadText(dir.Path() / "out" / "rip.log");
    EXPECT_NE(log.find("  Sub-channel:     "), std::string::npos) << log;
    for (const std::string& unseen : c.unseen) EXPECT_NE(log.find("  Not seen:        " + unseen + "\n"), std::string::npos);
  }
}

// INDEX 02 and 03 stand in the rip's sheet after the track's INDEX 01, and cuetools read the
// sheet with them (cueconvert's form keeps both indexes of the track); `toc --scan` shows them.
TEST(CliDiscCodesProcessTest, TheSheetAndTocShowIndex02AndLater) {
  if (RunProcess({"cueprint", "--version"}).status != 0 || RunProcess({"cueconvert", "--version"}).status != 0) {
    GTEST_SKIP() << "cuetools are the oracles";
  }
  TempDir dir;
  WriteText(dir.Path() / "disc.json", IndexedDisc(""));
  const auto rip = RunPelorin({"rip", "--image", dir.File("disc.json"), "-o", dir.File("out"), "--offline", "--single-pass"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const std::string sheet = dir.File("out/rip.cue");
  const std::string cue = ReadText(sheet);
  EXPECT_NE(cue.find("FILE \"track02.wav\" WAVE\n"
                     "    INDEX 01 00:00:00\n"
                     "    INDEX 02 00:04:00\n"
                     "    INDEX 03 00:08:00\n"
                     "  TRACK 03 AUDIO\n"
                     "    INDEX 00 00:12:00\n"),
            std::string::npos)
      << cue;
  EXPECT_EQ(RunProcess({"cueprint", "-d", "%N\\n", "-t", "%n|%i\\n", sheet}).out,
            "4\n1|GBAYE6700149\n2|USRC17607839\n3|\n4|\n");
  EXPECT_EQ(RunProcess({"cuebreakpoints", "--prepend-gaps", sheet}).out, "0:09.25\n0:12.00\n");
  const std::string toc = RunProcess({"cueconvert", "-i", "cue", "-o", "toc", sheet}).out;
  const std::string second = toc.substr(toc.find("ISRC \"USRC17607839\""));
  const std::string track2 = second.substr(0, second.find("TRACK AUDIO"));
  std::size_t indexes = 0;
  for (std::size_t at = track2.find("\nINDEX "); at != std::string::npos; at = track2.find("\nINDEX ", at + 1)) ++indexes;
  EXPECT_EQ(indexes, 2u) << toc;

  const auto scan = RunPelorin({"toc", "--image", dir.File("disc.json"), "--scan"});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_NE(scan.out.find("track 02 index 02: frame 1075, 00:04:00 into the track\n"
                          "track 02 index 03: frame 1375, 00:08:00 into the track\n"),
            std::string::npos)
      << scan.out;
}

// The same disc as a sheet gives it, which can say four channels: 150 frames before track 1 (its
// pregap, where a hidden track lies), a pregap of 75 frames before track 2, and CD-Text for the
// disc and two of its tracks.
constexpr const char* kSheet =
    "CATALOG 4006381333931\n"
    "TITLE \"Songs\"\nPERFORMER \"The Quiet Ensemble\"\n"
    "FILE \"disc.bin\" BINARY\n"
    "  TRACK 01 AUDIO\n    TITLE \"Overture\"\n    PERFORMER \"The Quiet Ensemble\"\n    FLAGS PRE\n"
    "    ISRC GBAYE6700149\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Caf\xc3\xa9\"\n    FLAGS DCP 4CH\n    INDEX 00 00:10:00\n    INDEX 01 00:11:00\n"
    "  TRACK 03 AUDIO\n    FLAGS PRE 4CH\n    INDEX 01 00:17:50\n";

class CliDiscSheetProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBin(dir_.Path() / "disc.bin", 1725, 5);
    WriteText(dir_.Path() / "disc.cue", kSheet);
  }
  TempDir dir_;
};

TEST_F(CliDiscSheetProcessTest, TocShowsEverythingTheDiscSaysOfItself) {
  const auto text = RunPelorin({"toc", "--image", dir_.File("disc.cue"), "--scan"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "drive V\n"
            "track    start   length  MM:SS:FF  type   copy        index 0    pregap  ISRC          flags\n"
            "   01      150      675  00:09:00  audio  prohibited        0  00:02:00  GBAYE6700149  pre-emphasis\n"
            "   02      825      500  00:06:50  audio  permitted       750  00:01:00                four channels\n"
            "   03     1325      400  00:05:25  audio  prohibited" + std::string(35, ' ') + "pre-emphasis, four channels\n"
            "lead-out 1725 (00:23:00)\n"
            "hidden track: 150 frames (00:02:00) before track 01\n"
            "catalogue number (MCN) 4006381333931\n"
            "CDDB id 12001503\n"
            "MusicBrainz id " + LibdiscidId(1, 3, 1725, {150, 825, 1325}) + "\n"
            "CD-Text title \"Songs\", performer \"The Quiet Ensemble\"\n"
            "   01 title \"Overture\", performer \"The Quiet Ensemble\"\n"
            "   02 title \"Caf\xc3\xa9\"\n");

  const auto result = RunPelorin({"toc", "--image", dir_.File("disc.cue"), "--json", "--scan"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto toc = nlohmann::json::parse(result.out);
  EXPECT_EQ(toc["scanned"], true);
  EXPECT_EQ(toc["catalog"], "4006381333931");
  EXPECT_EQ(toc["hidden_track"], nlohmann::json::parse(R"({"frames": 150, "msf": "00:02:00"})"));
  EXPECT_EQ(toc["pregaps_unknown"], 0);
  EXPECT_EQ(toc["cd_text"], nlohmann::json::parse(R"({"title": "Songs", "performer": "The Quiet Ensemble"})"));
  const char* const tracks[] = {
      R"({"pre_emphasis": true, "four_channels": false, "pregap": {"start": 0, "length": 150, "msf": "00:02:00"},
          "isrc": "GBAYE6700149", "cd_text": {"title": "Overture", "performer": "The Quiet Ensemble"}})",
      R"({"pre_emphasis": false, "four_channels": true, "pregap": {"start": 750, "length": 75, "msf": "00:01:00"},
          "isrc": null, "cd_text": {"title": "Café", "performer": ""}})",
      R"({"pre_emphasis": true, "four_channels": true, "pregap": null, "isrc": null, "cd_text": null})",
  };
  ASSERT_EQ(toc["tracks"].size(), std::size(tracks));
  for (std::size_t i = 0; i < std::size(tracks); ++i) {
    const auto expected = nlohmann::json::parse(tracks[i]);
    for (auto field = expected.begin(); field != expected.end(); ++field) {
      EXPECT_EQ(toc["tracks"][i][field.key()], field.value()) << "track " << i + 1 << " " << field.key();
    }
  }

  // A disc that says nothing of itself says so.
  const auto sample = RunPelorin({"toc", "--virtual", "--json", "--scan"});
  ASSERT_EQ(sample.status, 0) << sample.err;
  const auto plain = nlohmann::json::parse(sample.out);
  EXPECT_TRUE(plain["catalog"].is_null() && plain["hidden_track"].is_null() && plain["cd_text"].is_null());
  EXPECT_TRUE(plain["tracks"][0]["isrc"].is_null() && plain["tracks"][0]["cd_text"].is_null());
}

// Without --scan the table, the identifiers and the CD-Text come without a single audio or
// sub-channel read, and the output says what was not read rather than showing it as absent.
TEST_F(CliDiscSheetProcessTest, TocWithoutTheScanReadsNoSubChannelAndSaysSo) {
  const auto text = RunPelorin({"toc", "--image", dir_.File("disc.cue")});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("   01      150      675  00:09:00  audio  prohibited" + std::string(35, ' ') + "pre-emphasis\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("pregaps, hidden track, index points, catalogue number and ISRCs: not read (toc --scan "
                          "reads them from the sub-channel)\n"),
            std::string::npos);
  EXPECT_EQ(text.out.find("catalogue number (MCN)"), std::string::npos);
  EXPECT_NE(text.out.find("CD-Text title \"Songs\""), std::string::npos);

  const auto result = RunPelorin({"toc", "--image", dir_.File("disc.cue"), "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto toc = nlohmann::json::parse(result.out);
  EXPECT_EQ(toc["scanned"], false);
  EXPECT_TRUE(toc["catalog"].is_null() && toc["hidden_track"].is_null());
  EXPECT_TRUE(toc["tracks"][0]["pregap"].is_null() && toc["tracks"][0]["isrc"].is_null());
  EXPECT_EQ(toc["cd_text"], nlohmann::json::parse(R"({"title": "Songs", "performer": "The Quiet Ensemble"})"));
}

TEST_F(CliDiscSheetProcessTest, WithoutMusicBrainzTheCdTextNamesAndTagsTheFiles) {
  if (RunProcess({"metaflac", "--version"}).status != 0) GTEST_SKIP() << "metaflac is the oracle";
  const auto rip = RunPelorin({"rip", "--image", dir_.File("disc.cue"), "-o", dir_.File("out"), "-f", "flac",
                               "--offline", "--single-pass", "--name", "{track} {artist} - {title}"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  EXPECT_EQ(rip.out.rfind("MusicBrainz: not asked (--offline); the files are named from the disc's CD-Text\n", 0), 0u)
      << rip.out;
  const struct {
    const char* file;
    const char* tags;
  } files[] = {
      {"01 The Quiet Ensemble - Overture.flac", "TITLE=Overture\nARTIST=The Quiet Ensemble\nALBUM=Songs\n"},
      // A track without a performer of its own is the disc's performer's.
      {"02 The Quiet Ensemble - Caf\xc3\xa9.flac", "TITLE=Caf\xc3\xa9\nARTIST=The Quiet Ensemble\nALBUM=Songs\n"},
  };
  for (const auto& f : files) {
    const auto tags = RunProcess({"metaflac", "--show-tag=TITLE", "--show-tag=ARTIST", "--show-tag=ALBUM",
                                  dir_.File("out/" + std::string(f.file))});
    EXPECT_EQ(tags.status, 0) << f.file << ": " << tags.err;
    EXPECT_EQ(tags.out, f.tags) << f.file;
  }
}

// Everything the sheet says of the disc comes back in the rip's own sheet, the hidden track
// ripped as track 0 included, in a form cuetools read to the same texts, codes and breakpoints;
// and the FLAC files carry the codes. (cueprint reads no CATALOG; the sheet's text shows it.)
TEST_F(CliDiscSheetProcessTest, TheRipsSheetSaysAgainWhatTheDiscsSheetSaid) {
  if (RunProcess({"cueprint", "--version"}).status != 0 || RunProcess({"metaflac", "--version"}).status != 0) {
    GTEST_SKIP() << "cuetools and metaflac are the oracles";
  }
  const auto rip = RunPelorin({"rip", "--image", dir_.File("disc.cue"), "-o", dir_.File("out"), "-f", "flac",
                               "--offline", "-t", "0-"});
  ASSERT_EQ(rip.status, 0) << rip.err;
  const std::string cue = ReadText(dir_.Path() / "out" / "rip.cue");
  EXPECT_EQ(cue.substr(cue.find("CATALOG")),
            "CATALOG 4006381333931\n"
            "TITLE \"Songs\"\n"
            "PERFORMER \"The Quiet Ensemble\"\n"
            "FILE \"track00.flac\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    TITLE \"Overture\"\n"
            "    PERFORMER \"The Quiet Ensemble\"\n"
            "    FLAGS PRE\n"
            "    ISRC GBAYE6700149\n"
            "    INDEX 00 00:00:00\n"
            "FILE \"track01.flac\" WAVE\n"
            "    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n"
            "    TITLE \"Caf\xc3\xa9\"\n"
            "    FLAGS DCP 4CH\n"
            "    INDEX 00 00:08:00\n"
            "FILE \"track02.flac\" WAVE\n"
            "    INDEX 01 00:00:00\n"
            "FILE \"track03.flac\" WAVE\n"
            "  TRACK 03 AUDIO\n"
            "    FLAGS 4CH PRE\n"
            "    INDEX 01 00:00:00\n");
  const std::string sheet = dir_.File("out/rip.cue");
  EXPECT_EQ(RunProcess({"cueprint", "-d", "%P|%T|%N\\n", "-t", "%n|%t|%p|%i\\n", sheet}).out,
            "The Quiet Ensemble|Songs|3\n1|Overture|The Quiet Ensemble|GBAYE6700149\n"
            "2|Caf\xc3\xa9||\n3|||\n");
  EXPECT_EQ(RunProcess({"cuebreakpoints", "--prepend-gaps", sheet}).out, "0:08.00\n");
  const auto tags = RunProcess({"metaflac", "--show-tag=TITLE", "--show-tag=ISRC", "--show-tag=BARCODE",
                                "--show-tag=TRACKNUMBER", "--show-tag=TRACKTOTAL", dir_.File("out/track01.flac")});
  EXPECT_EQ(tags.out, "TITLE=Overture\nISRC=GBAYE6700149\nBARCODE=4006381333931\nTRACKNUMBER=1\nTRACKTOTAL=3\n");
}

}  // namespace
}  // namespace pelorin::testing
