// The tool's queries and mechanism commands, run as a user runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

// What one row of the toc command's JSON must say about a track. The values are worked out by hand
// from the cue sheets below, so that a mistake in the tool's own arithmetic cannot hide in them.
struct ExpectedTrack {
  std::int32_t start;
  // Signed, since the expected length of an audio track before a data track goes below zero in a
  // short image: 60 - 11400 = -11340.
  std::int32_t length;
  bool audio;
  // True just where the track's sheet entry carries the DCP flag, alone or beside another flag
  // such as PRE.
  bool copyPermitted;
};

struct CueLayout {
  const char* name;
  // In the order the sheet names them. A later file's tracks start after the frames of the files
  // before it, so index 00:01:00 of a second file that follows 80 frames is disc frame 80 + 75 =
  // 155.
  std::vector<std::pair<const char*, std::int32_t>> bins;  // file, frames
  const char* sheet;
  std::vector<ExpectedTrack> tracks;
  // The end of the disc in frames, with any silence a PREGAP adds: 100 frames of file and 30 of
  // silence give 130.
  std::int32_t leadOut;
};

// Times in the sheets are minutes, seconds and frames at 75 frames a second, so 00:01:20 is frame
// 95. A track runs up to the next one's INDEX 01, which puts a pregap in the track before it: in
// the first layout track 1 is 95 frames long, though track 2's INDEX 00 is at frame 75. The third
// layout starts at frame 150, as what lies before the first INDEX 01 belongs to no track.
const CueLayout kLayouts[] = {
    {"one file with a pregap inside it",
     {{"a.bin", 200}},
     "FILE \"a.bin\" BINARY\n"
     "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 00 00:01:00\n    INDEX 01 00:01:20\n"
     "  TRACK 03 AUDIO\n    INDEX 01 00:02:00\n",
     {{0, 95, true, false}, {95, 55, true, true}, {150, 50, true, false}},
     200},
    {"a file per track",
     {{"one.bin", 80}, {"two.bin", 120}},
     "REM GENRE test\nPERFORMER \"Someone\"\n"
     "FILE \"one.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"First\"\n    INDEX 01 00:00:00\n"
     "FILE \"two.bin\" BINARY\n  TRACK 02 AUDIO\n    FLAGS DCP PRE\n    INDEX 01 00:00:00\n"
     "  TRACK 03 AUDIO\n    INDEX 01 00:01:00\n",
     {{0, 80, true, false}, {80, 75, true, true}, {155, 45, true, false}},
     200},
    {"a hidden first track",
     {{"h.bin", 300}},
     "FILE \"h.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:02:00\n  TRACK 02 AUDIO\n    INDEX 01 00:03:00\n",
     {{150, 75, true, false}, {225, 75, true, false}},
     300},
    {"silence added by PREGAP",
     {{"p.bin", 100}},
     "FILE \"p.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
     "  TRACK 02 AUDIO\n    PREGAP 00:00:30\n    INDEX 01 00:00:50\n",
     {{0, 80, true, false}, {80, 50, true, false}},
     130},
    // Lengths are the control's: the audio track before a data track ends 11400 frames (a session
    // gap) before it, which an image of one session does not have.
    {"a data track after the audio, in one session",
     {{"d.bin", 150}},
     "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:40\n"
     "  TRACK 03 MODE1/2352\n    INDEX 01 00:01:25\n",
     {{0, 40, true, false}, {40, 60 - 11400, true, false}, {100, 50, false, false}},
     150},
};

// Checks each layout twice over: the track table against the hand-worked numbers, and the
// MusicBrainz id against libdiscid fed with the same layout. Each layout has its own folder,
// because they all write a sheet named disc.cue.
TEST(CliTocProcessTest, TocJsonAgreesWithTheSheetAndWithLibdiscid) {
  for (const CueLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    TempDir dir;
    // Each bin of a layout is written with a seed of its own, so two files of one sheet are not
    // asked for with the same one.
    std::uint32_t seed = 1;
    for (const auto& [file, frames] : layout.bins) WriteBin(dir.Path() / file, frames, seed++);
    WriteText(dir.Path() / "disc.cue", layout.sheet);
    const auto result = RunPelorin({"toc", "--json", "--image", dir.File("disc.cue")});
    // Stops here on failure, with the tool's message shown, since the parse below throws on text
    // that is not JSON.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const json toc = json::parse(result.out);
    EXPECT_EQ(toc["drive"], "V");
    EXPECT_EQ(toc["first_track"], 1);
    EXPECT_EQ(toc["last_track"], layout.tracks.size());
    EXPECT_EQ(toc["leadout"], layout.leadOut);
    // Must hold before the loop: indexing a const json array past its end is undefined, so a short
    // table has to end the test here.
    ASSERT_EQ(toc["tracks"].size(), layout.tracks.size());
    std::vector<std::int32_t> audioStarts;
    for (std::size_t i = 0; i < layout.tracks.size(); ++i) {
      const json& track = toc["tracks"][i];
      const ExpectedTrack& expected = layout.tracks[i];
      EXPECT_EQ(track["number"], i + 1);
      EXPECT_EQ(track["start"], expected.start);
      EXPECT_EQ(track["length"], expected.length);
      EXPECT_EQ(track["audio"], expected.audio);
      EXPECT_EQ(track["copy_permitted"], expected.copyPermitted);
      // Data tracks are left out, as the id below is computed over the audio tracks alone.
      if (expected.audio) audioStarts.push_back(expected.start);
    }
    // Only the presence of the CDDB id is checked; the independent calculation below covers the
    // MusicBrainz id.
    EXPECT_TRUE(toc["cddb_id"].is_string() && !toc["cddb_id"].get<std::string>().empty());
    // A trailing data track that follows the audio directly ends the audio where it starts.
    const bool trailingData = !layout.tracks.back().audio;
    // In the last layout this is 100, the start of the data track. The 11400 frames taken off
    // track 2's length must not be taken off here as well, since both tracks share one session.
    const std::int32_t audioEnd = trailingData ? layout.tracks.back().start : layout.leadOut;
    // The count of audio tracks serves as the last track number. That holds because in these
    // layouts the audio tracks are numbered from 1 and a data track comes after them.
    const std::string oracle =
        LibdiscidId(1, static_cast<int>(audioStarts.size()), audioEnd, audioStarts);
    EXPECT_EQ(toc["musicbrainz_id"], oracle);
  }
}

// The counterpart of the single-session layout above: here the data track is in session 2, so a
// real gap of 11400 frames lies between the audio and the data, and the id has to end the audio
// before that gap.
TEST(CliTocProcessTest, AnEnhancedDiscLeavesItsDataSessionOutOfTheMusicBrainzId) {
  TempDir dir;
  WriteText(dir.Path() / "enhanced.json", R"({"disc": {"tracks": [
      {"frames": 13500}, {"frames": 9000, "copy_permitted": true, "pregap_frames": 150}, {"frames": 6000},
      {"frames": 12000, "data": true, "session": 2}]}})");
  const auto result = RunPelorin({"toc", "--image", dir.File("enhanced.json"), "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const json toc = json::parse(result.out);
  ASSERT_EQ(toc["tracks"].size(), 4u);
  EXPECT_EQ(toc["tracks"][3]["audio"], false);
  // The conversion from json throws if the field is missing or is no number, which fails the test
  // instead of comparing a made-up zero.
  const std::int32_t dataStart = toc["tracks"][3]["start"];
  std::vector<std::int32_t> starts;
  for (int i = 0; i < 3; ++i) starts.push_back(toc["tracks"][i]["start"]);
  // The audio session ends 11400 frames before the data track.
  EXPECT_EQ(dataStart, starts[2] + 6000 + 11400);
  // Tracks 1 to 3 with their lead-out at the end of track 3, which is starts[2] + 6000 by the
  // check above. Neither the data track nor its start enters the id.
  const std::string oracle = LibdiscidId(1, 3, dataStart - 11400, starts);
  EXPECT_EQ(toc["musicbrainz_id"], oracle);
}

// Looks for whole rows, so the column widths and spacing are part of what is fixed here, not just
// the values.
TEST(CliTocProcessTest, TheTextFormShowsTracksInMinutesSecondsAndFrames) {
  const auto result = RunPelorin({"toc", "--virtual", "--scan"});
  ASSERT_EQ(result.status, 0) << result.err;
  // 3150 frames / 75 = 42 seconds, shown as 00:42:00. The length reaches to track 2's start and so
  // takes in the pregap that begins at frame 3000.
  EXPECT_NE(result.out.find("   01        0     3150  00:42:00  audio  prohibited\n"), std::string::npos) << result.out;
  // The sample's track 2 has a pregap of 150 frames from frame 3000.
  EXPECT_NE(result.out.find("   02     3150     2625  00:35:00  audio  permitted      3000  00:02:00\n"), std::string::npos);
  // 15225 / 75 = 203 seconds, which is 3 minutes 23 seconds and no frames left over.
  EXPECT_NE(result.out.find("lead-out 15225 (03:23:00)\n"), std::string::npos);
  EXPECT_NE(result.out.find("MusicBrainz id "), std::string::npos);
}

TEST(CliDrivesProcessTest, ListsEveryDriveOfTheTableWithItsProfile) {
  TempDir dir;
  WriteText(dir.Path() / "plain.json", R"({"disc": {"sample": true},
      "profile": {"vendor": "ACME", "product": "SLOW ONE", "mechanism": "caddy",
                  "capabilities": ["read_cdr", "audio_play", "cdda_commands"], "max_read_speed_kbps": 1764}})");
  // The table is a comma-separated list of LETTER=virtual:SOURCE, the source being the built-in
  // sample or a description file. The letters skip F to show that they come from the table and are
  // not counted up.
  const auto result = RunPelorin({"drives", "--json"}, {"PELORIN_DRIVES=E=virtual:sample,G=virtual:" + dir.File("plain.json")});
  ASSERT_EQ(result.status, 0) << result.err;
  const json drives = json::parse(result.out)["drives"];
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0]["letter"], "E");
  EXPECT_EQ(drives[0]["vendor"], "PELORIN");
  EXPECT_EQ(drives[0]["max_read_speed"], 40);
  EXPECT_EQ(drives[0]["mechanism"], "tray");
  EXPECT_EQ(drives[1]["letter"], "G");
  EXPECT_EQ(drives[1]["vendor"], "ACME");
  EXPECT_EQ(drives[1]["product"], "SLOW ONE");
  EXPECT_EQ(drives[1]["mechanism"], "caddy");
  // The profile gives the speed in kilobytes a second and the listing gives it as a multiple of
  // audio speed. Audio is 44100 samples of 4 bytes a second, or 176.4 kB, so 1764 becomes 10.
  EXPECT_EQ(drives[1]["max_read_speed"], 10);
  // The profile's own spellings come out under other names, read_cdr as ReadsCDR for one. JSON
  // arrays compare in order, so the order of the list is fixed too.
  EXPECT_EQ(drives[1]["capabilities"], json({"ReadsCDR", "PlaysAudio", "UsesCDDACmd"}));

  // A lower-case letter finds the drive, and the answer gives it in upper case.
  const auto second = RunPelorin({"toc", "--drive", "g", "--json"}, {"PELORIN_DRIVES=E=virtual:sample,G=virtual:" + dir.File("plain.json")});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(json::parse(second.out)["drive"], "G");
}

TEST(CliStatusProcessTest, ReportsTheDriveAsTheControlSeesIt) {
  const auto result = RunPelorin({"status", "--virtual", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  const json status = json::parse(result.out);
  EXPECT_EQ(status["drive"], "V");
  EXPECT_EQ(status["ready"], true);
  EXPECT_EQ(status["status"], "media_loaded");
  EXPECT_EQ(status["status_code"], 4);
  // Only the presence of these fields is required; their values are not fixed here.
  EXPECT_TRUE(status.contains("track") && status.contains("position") && status.contains("msf"));
}

// Covers three kinds of failure next to the successes: status 1 when the drive refuses a command,
// 2 when the request does not fit the disc, and 4 when there is no disc.
TEST(CliMechanismProcessTest, CommandsSucceedOrSayWhatTheDriveAnswered) {
  TempDir dir;
  // Listing the capabilities replaces the usual set, so this drive can neither open its tray nor
  // lock it, and eject and lock fail on it.
  WriteText(dir.Path() / "fixed.json", R"({"disc": {"sample": true}, "profile": {"capabilities": ["read_cdr", "audio_play"]}})");
  // The tray fault outweighs the disc that the same description names, so commands that need a
  // disc find none.
  WriteText(dir.Path() / "empty.json", R"({"disc": {"sample": true}, "faults": {"tray": "empty"}})");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } const cases[] = {
      {{"eject", "--virtual"}, 0, ""},
      {{"close", "--virtual"}, 0, ""},
      {{"lock", "--virtual"}, 0, ""},
      {{"unlock", "--virtual"}, 0, ""},
      {{"play", "2", "--virtual"}, 0, ""},
      {{"speed", "8", "--virtual"}, 0, ""},
      {{"pause", "--virtual"}, 1, "pelorin: pause failed on drive V (error "},
      {{"play", "9", "--virtual"}, 2, "pelorin: play: track 9 is not an audio track of the disc\n"},
      {{"eject", "--image", dir.File("fixed.json")}, 1, "pelorin: eject failed on drive V (error 1022, KEY: 5 ASC: 24 ASCQ: 0)\n"},
      {{"lock", "--image", dir.File("fixed.json")}, 1, "pelorin: lock failed on drive V"},
      {{"toc", "--image", dir.File("empty.json")}, 4, "pelorin: no disc in drive V\n"},
      {{"play", "1", "--image", dir.File("empty.json")}, 4, "pelorin: no disc in drive V\n"},
  };
  // Each case is a run of its own, so the play of an earlier case does not carry over and pause
  // still finds nothing to pause.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto result = RunPelorin(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the expected text; what follows it may vary.
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
  }
}

TEST(CliUsageProcessTest, EachFailureHasItsStatusAndOneLine) {
  TempDir dir;
  // The sheet is well formed but names a bin that is never written, so the failure comes from
  // opening the image and not from reading the sheet.
  WriteText(dir.Path() / "broken.cue", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  // Status 2 is for a request that is wrong in itself, a malformed drive table included; 3 is for
  // a well-formed one that finds no drive. So PELORIN_DRIVES=V gives 2, while an entry whose
  // description file is absent gives 3.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> environment;
    int status;
    const char* err;
  } const cases[] = {
      {{"rip", "--tracks", "1,x"}, {}, 2, "pelorin: --tracks '1,x': expected track numbers"},
      {{"frobnicate"}, {}, 2, "pelorin: unknown command 'frobnicate' (see 'pelorin help')"},
      {{"toc", "--image", dir.File("absent.cue")}, {}, 2, "pelorin: --image "},
      {{"toc", "--image", dir.File("broken.cue")}, {}, 2, "pelorin: --image "},
      {{"toc", "--drive", "Q", "--virtual"}, {}, 2, "pelorin: choose one of --drive, --image and --virtual"},
      {{"toc", "--drive", "Q"}, {"PELORIN_DRIVES=V=virtual:sample"}, 3, "pelorin: no CD drive Q (drives: V)\n"},
      {{"toc"}, {"PELORIN_DRIVES=V=virtual:" + dir.File("absent.json")}, 3, "pelorin: no CD drive found"},
      {{"toc"}, {"PELORIN_DRIVES=V"}, 2, "pelorin: PELORIN_DRIVES: bad entry"},
      {{"toc", "--virtual", "--log", dir.File("missing/pelorin.log")}, {}, 2, "pelorin: --log "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto result = RunPelorin(c.args, c.environment);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
    // One newline means one whole line: a second line of explanation, or a message without its
    // line end, fails here.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Errors go to standard error alone, so a script that reads the output never takes a message
    // for data.
    EXPECT_EQ(result.out, "");
  }
  // A log that can be written is written.
  ASSERT_EQ(RunPelorin({"eject", "--image", dir.File("broken.cue"), "--log", dir.File("x.log")}).status, 2);
  // Pause is chosen because it fails on an idle drive: the log must be written even when the
  // command ends with status 1.
  const auto logged = RunPelorin({"pause", "--virtual", "--log", dir.File("pelorin.log")});
  EXPECT_EQ(logged.status, 1);
  EXPECT_EQ(ReadText(dir.Path() / "pelorin.log").rfind("Pause Failed.", 0), 0u);

  // Help that was asked for is a success and goes to standard output, unlike the usage errors
  // above.
  const auto help = RunPelorin({"help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: pelorin COMMAND"), std::string::npos);
}

}  // namespace
}  // namespace pelorin::testing
