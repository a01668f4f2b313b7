// The tool given what no user should give it: every mistake gets its status and one line that
// says what to change, and nothing that was on the disk before is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

// One row of the refusal tables: a command line with the exit status and error text it must
// produce. ExpectRefusals runs each row as a separate process and makes the same checks on it, so
// a new mistake is usually covered by adding a row rather than a test.
struct Refusal {
  std::vector<std::string> args;
  int status;
  // A row that ends this text with a newline pins the message up to its end. A row without one
  // pins only the beginning, which suits messages whose tail is long or worded by a library.
  std::string err;  // the start of the one line on standard error
  // Entries have the form NAME=value. The default lets rows that need no variables leave the field
  // out, so it has to stay the last member of this aggregate.
  std::vector<std::string> environment = {};
};

// Builds the label that names a failing case in the test output. Each argument is cut to 60
// characters because some cases pass paths with a 5000-character name, which would bury the
// message. The label plays no part in what is run or compared.
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg.substr(0, 60);
  return text;
}

// Runs each case and checks four things: the status, the start of the error text, that the text
// holds exactly one newline, and that standard output stayed empty. The checks are EXPECT, not
// ASSERT, so one wrong row does not hide the results of the rows after it.
void ExpectRefusals(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const auto result = RunPelorin(c.args, c.environment);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Cuts the actual text to the expected length before comparing. Output shorter than expected
    // still fails, since substr then returns the shorter string. An empty expected text would
    // match anything, so each row needs a real message.
    EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
    // Catches both a message followed by further lines and a name whose own line break was printed
    // raw. The second is why names holding control characters can be tested with the same helper.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

// Ends in a newline, so a row that appends it is compared through the end of the line. Rows about
// the state of a disc, a file or a drive end in a bare newline instead, as the hint to the help is
// not expected there.
const std::string kSee = " (see 'pelorin help')\n";

// Numbers are tried just outside each limit and also where a narrower integer would wrap. For
// --blocks, 65537 cut to 16 bits and 4294967297 cut to 32 bits both become 1, which is in range,
// so a parser that narrowed before checking would accept them.
TEST(CliBadInput, CommandLineMistakesAreUsageErrors) {
  // Stops after "got " so that each row can add the part at fault. For '1,100' that is '100' and
  // not the whole list. Track 0 passes this syntax check and is refused later, because the virtual
  // disc has no hidden track; that row therefore expects a different message.
  const std::string kTracks = "expected track numbers 0 to 99 like 1,3-5 (0: a hidden track before track 1), got ";
  ExpectRefusals({
      {{"-x"}, 2, "pelorin: unknown option '-x'" + kSee},
      {{"RIP", "--virtual"}, 2, "pelorin: unknown command 'RIP'" + kSee},
      {{"toc", "--virtual", "extra"}, 2, "pelorin: unexpected argument 'extra'" + kSee},
      {{"toc", "--out", "x"}, 2, "pelorin: --out does not apply to this command" + kSee},
      {{"toc", "--json=yes"}, 2, "pelorin: --json takes no value" + kSee},
      {{"rip", "--virtual", "--tracks"}, 2, "pelorin: --tracks needs a value" + kSee},
      {{"rip", "--virtual", "--tracks="}, 2, "pelorin: --tracks '': " + kTracks + "''" + kSee},
      {{"rip", "--virtual", "--tracks", "0"}, 2, "pelorin: --tracks: the disc has no hidden track: track 1 starts at frame 0\n"},
      {{"rip", "--virtual", "--tracks", "1,100"}, 2, "pelorin: --tracks '1,100': " + kTracks + "'100'" + kSee},
      {{"rip", "--virtual", "--tracks", "-1"}, 2, "pelorin: --tracks '-1': " + kTracks + "'-1'" + kSee},
      {{"rip", "--virtual", "--tracks", "2147483648"}, 2, "pelorin: --tracks '2147483648': " + kTracks},
      {{"rip", "--virtual", "--tracks", "32768"}, 2, "pelorin: --tracks '32768': " + kTracks},
      {{"rip", "--virtual", "--tracks", "5-3"}, 2, "pelorin: --tracks '5-3': the range '5-3' runs backwards" + kSee},
      {{"rip", "--virtual", "--tracks", "2,2"}, 2, "pelorin: --tracks '2,2': track 2 is listed twice" + kSee},
      {{"rip", "--virtual", "--range", "-5:10"}, 2, "pelorin: --range '-5:10': expected START:END in frames"},
      {{"rip", "--virtual", "--range", "10:5"}, 2, "pelorin: --range '10:5': END must be greater than START" + kSee},
      {{"rip", "--virtual", "--range", "7:7"}, 2, "pelorin: --range '7:7': END must be greater than START" + kSee},
      {{"rip", "--virtual", "--range", "0:2147483648"}, 2, "pelorin: --range '0:2147483648': expected START:END"},
      {{"rip", "--virtual", "--range", "0:"}, 2, "pelorin: --range '0:': expected START:END"},
      {{"rip", "--virtual", "--blocks", "0"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27, got '0'"},
      {{"rip", "--virtual", "--blocks", "28"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27, got '28'"},
      {{"rip", "--virtual", "--blocks=-32768"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27"},
      {{"rip", "--virtual", "--blocks", "32767"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27"},
      {{"rip", "--virtual", "--blocks", "65537"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27"},
      {{"rip", "--virtual", "--blocks", "4294967297"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27"},
      {{"rip", "--virtual", "--blocks", "-2147483648"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27"},
      {{"rip", "--virtual", "--blocks", "1e1"}, 2, "pelorin: --blocks: expected a whole number from 1 to 27"},
      {{"rip", "--virtual", "--overlap=-1"}, 2, "pelorin: --overlap: expected a whole number from 0 to 26, got '-1'"},
      {{"rip", "--virtual", "--overlap", "27"}, 2, "pelorin: --overlap: expected a whole number from 0 to 26"},
      {{"rip", "--virtual", "--overlap", "32768"}, 2, "pelorin: --overlap: expected a whole number from 0 to 26"},
      {{"rip", "--virtual", "--overlap", "10", "--blocks", "10"}, 2, "pelorin: --overlap must be less than --blocks (10)"},
      {{"rip", "--virtual", "--retries", "0"}, 2, "pelorin: --retries: expected a whole number from 1 to 99, got '0'"},
      {{"rip", "--virtual", "--retries", "100"}, 2, "pelorin: --retries: expected a whole number from 1 to 99"},
      {{"rip", "--virtual", "--retries", "2147483647"}, 2, "pelorin: --retries: expected a whole number from 1 to 99"},
      {{"rip", "--virtual", "--speed", "0"}, 2, "pelorin: --speed: expected a whole number from 1 to 255, got '0'"},
      {{"rip", "--virtual", "--speed", "256"}, 2, "pelorin: --speed: expected a whole number from 1 to 255"},
      {{"rip", "--virtual", "--jitter-mode", ""}, 2, "pelorin: --jitter-mode: unknown value '' (expected none, onerror, always)"},
      {{"rip", "--virtual", "--jitter-mode", "3"}, 2, "pelorin: --jitter-mode: unknown value '3'"},
      {{"rip", "--virtual", "--format", "ogg"}, 2, "pelorin: --format: unknown value 'ogg' (expected wav, flac, mp3)"},
      {{"rip", "--virtual", "-f", "flac,ogg"}, 2, "pelorin: --format: unknown value 'ogg' (expected wav, flac, mp3)"},
      {{"rip", "--virtual", "-f", "flac,flac"}, 2, "pelorin: --format: 'flac' is asked for twice"},
      {{"rip", "--virtual", "-f", ","}, 2, "pelorin: --format: expected formats like flac,mp3, got ','"},
      {{"rip", "--virtual", "--id3", "2.2"}, 2, "pelorin: --id3 2.2: expected 2.3 or 2.4" + kSee},
      {{"toc", "--virtual", "--embed-cover"}, 2, "pelorin: --embed-cover does not apply to this command" + kSee},
      {{"speed", "--virtual", "0"}, 2, "pelorin: speed: expected a whole number from 1 to 255, got '0'"},
      {{"speed", "--virtual", "256"}, 2, "pelorin: speed: expected a whole number from 1 to 255"},
      // A negative number looks like an option unless -- comes first.
      {{"speed", "--virtual", "-1"}, 2, "pelorin: unknown option '-1'" + kSee},
      {{"speed", "--virtual", "--", "-1"}, 2, "pelorin: speed: expected a whole number from 1 to 255, got '-1'"},
      {{"play", "--virtual", "0"}, 2, "pelorin: play: expected a whole number from 1 to 99, got '0'"},
      {{"play", "--virtual", "100"}, 2, "pelorin: play: expected a whole number from 1 to 99"},
      {{"play", "--virtual", "32768"}, 2, "pelorin: play: expected a whole number from 1 to 99"},
      {{"play", "--virtual", "6"}, 2, "pelorin: play: track 6 is not an audio track of the disc\n"},
      {{"toc", "--drive", ""}, 2, "pelorin: --drive: expected a drive letter like D, got ''" + kSee},
      {{"toc", "--drive", "1"}, 2, "pelorin: --drive: expected a drive letter like D, got '1'" + kSee},
      {{"toc", "--drive", "D::"}, 2, "pelorin: --drive: expected a drive letter like D, got 'D::'" + kSee},
      {{"toc", "--virtual", "--image", "a.cue"}, 2, "pelorin: choose one of --drive, --image and --virtual" + kSee},
  });
}

// Covers patterns refused for their characters, for their place in the path and for their number
// field. One file is written per track, so the pattern needs exactly one track number: 'x' has
// none and '%d%d' has two, and both get the same message.
TEST(CliBadInput, NamePatternsThatCannotNameOneFileAreRefused) {
  // Passes the name as an argument of its own, so an empty pattern reaches the tool as an empty
  // string instead of vanishing from the command line.
  const auto rip = [](const std::string& name) { return std::vector<std::string>{"rip", "--virtual", "--name", name}; };
  // The text is 253 characters long as a pattern, but the length that matters is that of the
  // finished name: 251 letters, at least one digit and ".wav" make 256, one more than the 255
  // bytes that common Linux file systems allow.
  const std::string kLong = std::string(251, 'n') + "%d";
  ExpectRefusals({
      {rip(""), 2, "pelorin: --name '': the pattern is empty" + kSee},
      {rip("/tmp/x%d"), 2, "pelorin: --name '/tmp/x%d': a name may not start or end with '/'"},
      {rip("sub\\x%d"), 2, "pelorin: --name 'sub\\x%d': a name may not contain '\\'"},
      {rip("..%d"), 2, "pelorin: --name '..%d': a name may not contain '..'" + kSee},
      {rip("x\"%d"), 2, "pelorin: --name 'x\"%d': a name may not contain '\"'" + kSee},
      // The control character itself is shown escaped, so the line stays one line.
      {rip("a\tb%d"), 2, "pelorin: --name 'a\\x09b%d': a name may not contain control characters" + kSee},
      {rip("x"), 2, "pelorin: --name 'x': the pattern needs exactly one track number field such as %02d or {track}, in the file's own name (after the last '/')" + kSee},
      {rip("%d%d"), 2, "pelorin: --name '%d%d': the pattern needs exactly one track number field"},
      {rip("%n%d"), 2, "pelorin: --name '%n%d': only %d, %0Nd (N from 1 to 9) and %% may follow '%'" + kSee},
      {rip("%99d"), 2, "pelorin: --name '%99d': only %d"},
      {rip(kLong), 2, "pelorin: --name '" + kLong + "': the names would be too long" + kSee},
  });
}

TEST(CliBadInput, FilesAndFoldersThatCannotBeUsedAreNamed) {
  TempDir dir;
  // Serves in three roles below: an image with no known ending, a parent folder that is not a
  // folder, and an output folder that is a file. Its content is checked once the table has run.
  WriteText(dir.Path() / "a-file", "x");
  // The sheet's first word is two control characters, so the parser has to quote them in its
  // "unknown command" message. The row expects them escaped, with the line number 1 after the file
  // name.
  WriteText(dir.Path() / "garbage.cue", "\x01\x02 not a sheet\n");
  // Cut off inside an array. The matching row stops at "parse error", which leaves the JSON
  // library's own wording after that point free to change.
  WriteText(dir.Path() / "garbage.json", "{\"disc\": [1, 2");
  std::filesystem::create_directory(dir.Path() / "folder.cue");
  // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
  // here does. The tool must look at the kind of file before it opens it, or this case would hang.
  // ASSERT, because without the pipe the row would test a missing file.
  ASSERT_EQ(::mkfifo(dir.File("pipe.cue").c_str(), 0600), 0);
  WriteText(dir.Path() / "huge.cue", "");
  // resize_file needs an existing file, hence the empty write before it. Extending to 3 GiB leaves
  // a hole on file systems that support one, so little disk is used. The cast matters: 3 << 30 is
  // 3221225472, too large for a 32-bit int.
  std::filesystem::resize_file(dir.Path() / "huge.cue", std::uintmax_t{3} << 30);
  // Longer than the 255 bytes Linux allows for one name, so the system reports a different error
  // than for a missing file. The tool is still expected to say "no such file" for an image and to
  // give its usual messages for a log or an output folder.
  const std::string longName = dir.File(std::string(300, 'l'));
  // Goes past the 4096-byte limit on a whole path as well as the limit on one name. The message
  // must repeat the path in full, without cutting it.
  const std::string longPath = dir.File(std::string(5000, 'p'));
  // Relative to the working folder of the test process. The expected message shows the path as it
  // was typed, not made absolute.
  const std::string relative = std::filesystem::relative(dir.File("absent.cue"), std::filesystem::current_path()).string();
  const auto toc = [](const std::string& image) { return std::vector<std::string>{"toc", "--image", image}; };
  // The command is valid apart from the log file, so a refusal can only come from that. Empty
  // standard output then also shows that the log is tried before the table of contents is printed.
  const auto log = [](const std::string& file) { return std::vector<std::string>{"toc", "--virtual", "--log", file}; };
  const auto out = [](const std::string& folder) { return std::vector<std::string>{"rip", "--virtual", "--out", folder}; };
  ExpectRefusals({
      {toc(""), 2, "pelorin: --image needs a file" + kSee},
      {toc(dir.File("absent.cue")), 2, "pelorin: --image " + dir.File("absent.cue") + ": no such file\n"},
      {toc(relative), 2, "pelorin: --image " + relative + ": no such file\n"},
      {toc(dir.File("gone/disc.cue")), 2, "pelorin: --image " + dir.File("gone/disc.cue") + ": no such file\n"},
      {toc(longName + ".cue"), 2, "pelorin: --image " + longName + ".cue: no such file\n"},
      {toc(longPath + ".cue"), 2, "pelorin: --image " + longPath + ".cue: no such file\n"},
      {toc(dir.File("folder.cue")), 2, "pelorin: --image " + dir.File("folder.cue") + ": not a regular file\n"},
      {toc(dir.File("pipe.cue")), 2, "pelorin: --image " + dir.File("pipe.cue") + ": not a regular file\n"},
      {toc("/dev/zero"), 2, "pelorin: --image /dev/zero: not a regular file\n"},
      {toc(dir.File("a-file")), 2, "pelorin: --image " + dir.File("a-file") + ": virtual drive '" + dir.File("a-file") +
                                      "': expected 'sample', a .cue sheet or a .json description file\n"},
      {toc(dir.File("huge.cue")), 2, "pelorin: --image " + dir.File("huge.cue") + ": " + dir.File("huge.cue") +
                                         ": the sheet is larger than 1 MiB\n"},
      {toc(dir.File("garbage.cue")), 2, "pelorin: --image " + dir.File("garbage.cue") + ": " + dir.File("garbage.cue") +
                                            ":1: unknown command '\\x01\\x02'\n"},
      {toc(dir.File("garbage.json")), 2, "pelorin: --image " + dir.File("garbage.json") + ": " + dir.File("garbage.json") +
                                             ": not valid JSON: parse error"},
      {log(""), 2, "pelorin: --log needs a file" + kSee},
      {log(dir.Path().string()), 2, "pelorin: --log " + dir.Path().string() + ": cannot write the file\n"},
      {log(dir.File("gone/x.log")), 2, "pelorin: --log " + dir.File("gone/x.log") + ": cannot write the file\n"},
      {log(dir.File("a-file/x.log")), 2, "pelorin: --log " + dir.File("a-file/x.log") + ": cannot write the file\n"},
      {log(longName), 2, "pelorin: --log " + longName + ": cannot write the file\n"},
      {log(longPath), 2, "pelorin: --log " + longPath + ": cannot write the file\n"},
      // A folder no one may write in, root included.
      {log("/proc/pelorin.log"), 2, "pelorin: --log /proc/pelorin.log: cannot write the file\n"},
      {out(""), 2, "pelorin: --out needs a folder" + kSee},
      {out(dir.File("a-file")), 2, "pelorin: --out " + dir.File("a-file") + ": not a folder that can be made\n"},
      {out(longName), 2, "pelorin: --out " + longName + ": not a folder that can be made\n"},
      {out(longPath), 2, "pelorin: --out " + longPath + ": not a folder that can be made\n"},
      {out("/proc"), 2, "pelorin: --out /proc: cannot write files there\n"},
  });
  // The file was offered as an image, as the parent of a log and as an output folder. None of
  // those attempts may have truncated or replaced it.
  EXPECT_EQ(ReadText(dir.Path() / "a-file"), "x");
}

// Two statuses are kept apart: 2 when the table itself is malformed, such as a missing device or a
// letter mapped twice, and 3 when the table can be read but yields no usable drive, or not the one
// asked for.
TEST(CliBadInput, DriveTableValuesGiveTheirStatus) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "folder.cue");
  ASSERT_EQ(::mkfifo(dir.File("pipe.cue").c_str(), 0600), 0);
  WriteText(dir.Path() / "huge.json", "");
  std::filesystem::resize_file(dir.Path() / "huge.json", std::uintmax_t{3} << 30);
  // Makes the one environment entry a row needs. An empty value still sets the variable, which is
  // a different case from leaving it unset.
  const auto drives = [](const std::string& value) { return std::vector<std::string>{"PELORIN_DRIVES=" + value}; };
  // Has no newline, because some rows go on with a reason in brackets. A virtual drive that cannot
  // be loaded gives its reason; a device path that is too long or is no drive gives none.
  const std::string kNoDrive = "pelorin: no CD drive found";
  ExpectRefusals({
      // Set but empty: no drives at all, rather than the system's.
      {{"toc"}, 3, kNoDrive + "\n", drives("")},
      {{"toc"}, 2, "pelorin: PELORIN_DRIVES: bad entry \"\": expected LETTER=DEVICE\n", drives(",")},
      {{"toc"}, 2, "pelorin: PELORIN_DRIVES: bad entry \"1=virtual:sample\": the drive letter must be one letter A to Z\n",
       drives("1=virtual:sample")},
      {{"drives"}, 2, "pelorin: PELORIN_DRIVES: bad entry \"v=virtual:sample\": the letter is mapped twice\n",
       drives("V=virtual:sample,v=virtual:sample")},
      {{"toc"}, 2, "pelorin: PELORIN_DRIVES: bad entry \"V=virtual:\": nothing after \"virtual:\"\n", drives("V=virtual:")},
      {{"toc"}, 3, kNoDrive + "\n", drives("D=" + dir.File(std::string(5000, 'd')))},
      // A device node, but not a drive: it answers no command.
      {{"toc"}, 3, kNoDrive + "\n", drives("D=/dev/null")},
      {{"toc"}, 3, kNoDrive + " (drive V: virtual drive 'SAMPLE': expected 'sample'", drives("V=virtual:SAMPLE")},
      {{"toc"}, 3, kNoDrive + " (drive V: " + dir.File("folder.cue") + ": the sheet is not a regular file)\n",
       drives("V=virtual:" + dir.File("folder.cue"))},
      {{"toc"}, 3, kNoDrive + " (drive V: " + dir.File("pipe.cue") + ": the sheet is not a regular file)\n",
       drives("V=virtual:" + dir.File("pipe.cue"))},
      {{"drives"}, 3, kNoDrive + " (drive V: " + dir.File("pipe.cue") + ": the sheet is not a regular file)\n",
       drives("V=virtual:" + dir.File("pipe.cue"))},
      {{"toc"}, 3, kNoDrive + " (drive V: " + dir.File("huge.json") + ": the file is larger than 1 MiB)\n",
       drives("V=virtual:" + dir.File("huge.json"))},
      {{"toc", "--drive", "W"}, 3, "pelorin: no CD drive W (drives: V)\n",
       drives("V=virtual:sample,W=virtual:" + dir.File("pipe.cue"))},
  });
  // Lower case letters are the same letters.
  const auto lower = RunPelorin({"toc", "--drive", "v", "--json"}, drives("v=virtual:sample"));
  // ASSERT, since parsing the output of a failed run would throw and hide the error text printed
  // here.
  ASSERT_EQ(lower.status, 0) << lower.err;
  // Both the table and the option used a lower case v, yet the letter is reported in upper case.
  EXPECT_EQ(json::parse(lower.out)["drive"], "V");
  // A relative path is taken from the working folder, in the table as on the command line.
  WriteText(dir.Path() / "plain.json", R"({"disc": {"sample": true}})");
  const std::string relative = std::filesystem::relative(dir.File("plain.json"), std::filesystem::current_path()).string();
  // Relies on the tool being started in the folder that the relative path was computed from. The
  // same path is then given through --image, so the two ways of naming a file are held to one
  // rule.
  EXPECT_EQ(RunPelorin({"toc"}, drives("V=virtual:" + relative)).status, 0);
  EXPECT_EQ(RunPelorin({"toc", "--image", relative}).status, 0);
}

// Each refusal comes before the first write, so a folder that holds an earlier rip keeps it.
TEST(CliBadInput, RefusedRipsLeaveAnEarlierRipAsItWas) {
  TempDir dir;
  const auto folder = dir.Path() / "album";
  std::filesystem::create_directory(folder);
  // This name and rip.cue are ones a real rip writes, as the run at the end of the test shows.
  // Anything written too early would therefore land on these files.
  WriteText(folder / "track01.wav", "an earlier rip");
  WriteText(folder / "rip.cue", "an earlier sheet");
  WriteText(dir.Path() / "long.json", R"({"disc": {"tracks": [{"frames": 1826092}]}})");
  // Each row is appended to a rip into the folder above. "1,6" matters most: track 1 is fine and 6
  // is not an audio track of the disc, so the whole list must be checked before track 1 is
  // written.
  const std::vector<std::vector<std::string>> refused = {
      {"--virtual", "--tracks", "6"},
      {"--virtual", "--tracks", "1,6"},
      {"--virtual", "--range", "0:15226"},
      {"--virtual", "--name", "track%02d/x"},
      {"--virtual", "--blocks", "0"},
      {"--image", dir.File("absent.cue")},
      {"--image", dir.File("long.json")},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(Joined(args));
    std::vector<std::string> full{"rip", "--out", folder.string()};
    full.insert(full.end(), args.begin(), args.end());
    const auto result = RunPelorin(full);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(ReadText(folder / "track01.wav"), "an earlier rip");
    EXPECT_EQ(ReadText(folder / "rip.cue"), "an earlier sheet");
  }
  // Counts the entries, since comparing the two files would not notice a new one, such as a
  // partial or temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  // A rip that runs replaces the files of its names, as it says it does.
  ASSERT_EQ(RunPelorin({"rip", "--virtual", "--tracks", "1", "--out", folder.string(), "--json"}).status, 0);
  // Without this run the checks above would prove little: it shows that the same names are
  // replaced when nothing is refused.
  EXPECT_FALSE(WavAudio(folder / "track01.wav").empty());
  EXPECT_NE(ReadText(folder / "rip.cue"), "an earlier sheet");
}

// A file that cannot be written costs only itself: the files before and after it are ripped,
// and what stood in its place is left as it was.
TEST(CliBadInput, AFileThatFailsLosesNothingElse) {
  TempDir dir;
  // A folder standing where the second track's file should go makes that one write fail. The file
  // put inside it also keeps the folder from being removed by a plain delete of an empty folder.
  std::filesystem::create_directories(dir.Path() / "track02.wav");
  WriteText(dir.Path() / "track02.wav" / "inside", "kept");
  const auto result = RunPelorin({"rip", "--virtual", "--tracks", "1-3", "--out", dir.Path().string(), "--json"});
  // Status 5 means that the rip ran but some files failed or are incomplete, unlike status 2,
  // where nothing was started.
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "pelorin: 1 of 3 files failed or are incomplete\n");
  EXPECT_EQ(ReadText(dir.Path() / "track02.wav" / "inside"), "kept");
  // Rips the same two tracks with nothing in the way, to give reference files. Track 3 is the
  // telling one, as it comes after the failure.
  const auto whole = RunPelorin({"rip", "--virtual", "--tracks", "1,3", "--out", dir.File("clean"), "--json"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  for (const char* name : {"track01.wav", "track03.wav"}) {
    // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not the bytes of
    // both files.
    EXPECT_TRUE(ReadBytes(dir.Path() / name) == ReadBytes(dir.Path() / "clean" / name)) << name;
  }
}

// The disc goes away at frame 2400, in the second track: every read from there on finds no medium.
TEST(CliBadInput, ADiscTakenOutDuringARipCostsOnlyWhatWasNotYetRead) {
  TempDir dir;
  // Has the same tracks and seed as the faulty disc below and differs only in having no faults, so
  // its first track can serve as the reference.
  WriteText(dir.Path() / "clean.json", R"({"disc": {"tracks": [{"frames": 1800}, {"frames": 1800}], "seed": 3}})");
  // Track 2 covers frames 1800 to 3599, and the fault runs from 2400 to the end of the disc. Track
  // 1 is thus untouched, while track 2 starts well and then fails.
  WriteText(dir.Path() / "taken.json", R"({"disc": {"tracks": [{"frames": 1800}, {"frames": 1800}], "seed": 3},
      "faults": {"read_errors": [{"first_frame": 2400, "end_frame": 3600, "failing_attempts": "always", "sense": "02/3A/00"}]}})");
  WriteText(dir.Path() / "empty.json", R"({"disc": {"sample": true}, "faults": {"tray": "empty"}})");
  const auto result = RunPelorin({"rip", "--image", dir.File("taken.json"), "--out", dir.File("taken"), "--retries", "1", "--json"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, "pelorin: 1 of 2 files failed or are incomplete\n");
  const json files = json::parse(result.out)["summary"]["files"];
  EXPECT_EQ(files[0]["complete"], true);
  EXPECT_EQ(files[1]["complete"], false);
  // Reads of 27 frames, each re-reading the last of the one before: from the block at 2398 on,
  // 47 blocks meet the empty drive.
  EXPECT_EQ(files[1]["problem"], "47 unreadable block(s)");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("clean.json"), "--out", dir.File("clean"), "--json"}).status, 0);
  EXPECT_TRUE(ReadBytes(dir.Path() / "taken" / "track01.wav") == ReadBytes(dir.Path() / "clean" / "track01.wav"));

  // Here the tray is empty from the start, which is a refusal with status 4 and not a partial rip
  // with status 5. The output folder must not be created either.
  ExpectRefusals({{{"rip", "--image", dir.File("empty.json"), "--out", dir.File("never")}, 4, "pelorin: no disc in drive V\n"}});
  EXPECT_FALSE(std::filesystem::exists(dir.File("never")));
}

// A CD frame is 2352 bytes and a WAV file stores its sizes in 32 bits. 1826091 frames take
// 4294966032 bytes, leaving 1263 below the largest 32-bit value, enough for the header. One more
// frame makes 4294968384, past 2^32. The FLAC row shows that the limit is applied to that format
// too, and the range row that the message names the option that chose the frames.
TEST(CliBadInput, AFileLargerThanAWavCanHoldIsRefused) {
  TempDir dir;
  // One frame more than 4 GiB of audio with the rest of the header.
  WriteText(dir.Path() / "long.json", R"({"disc": {"tracks": [{"frames": 1826092}]}})");
  const std::string image = dir.File("long.json");
  const std::string out = dir.File("never");
  ExpectRefusals({
      {{"rip", "--image", image, "--out", out}, 2,
       "pelorin: --tracks: track 1 has 1826092 frames, more than the 1826091 a WAV file can hold\n"},
      {{"rip", "--image", image, "--out", out, "--range", "0:1826092"}, 2,
       "pelorin: --range 0:1826092: 1826092 frames, more than the 1826091 a WAV file can hold\n"},
      {{"rip", "--image", image, "--out", out, "--format", "flac"}, 2,
       "pelorin: --tracks: track 1 has 1826092 frames, more than the 1826091 a WAV file can hold\n"},
  });
  // The size is known from the disc's description, so the refusal comes before the output folder
  // is made.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliBadInput, AnOptionGivenTwiceTakesItsLastValue) {
  TempDir dir;
  const auto result = RunPelorin({"rip", "--virtual", "--out", dir.File("first"), "--out", dir.File("second"), "--tracks",
                                  "1", "--tracks", "2", "--json"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The earlier value must have no effect at all, not even an empty folder.
  EXPECT_FALSE(std::filesystem::exists(dir.File("first")));
  const json files = json::parse(result.out)["summary"]["files"];
  // Checked before indexing. One file means that the second --tracks replaced the first; had the
  // lists been joined, there would be two.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["file"], dir.File("second/track02.wav"));
}

TEST(CliBadInput, AFailureNamingControlCharactersStaysOneLine) {
  TempDir dir;
  // Holds a line break and an escape sequence that would change a terminal's colour. The file is
  // not created, so the "no such file" message has to print the name.
  const std::string name = dir.File("two\nlines\x1b[31m.cue");
  // The doubled backslashes stand for literal text: the tool is expected to print \x0A and \x1B in
  // place of the raw bytes. The second row sends a line break through the environment, so messages
  // about the drive table are held to the same rule as those about options.
  ExpectRefusals({
      {{"toc", "--image", name}, 2, "pelorin: --image " + dir.File("two\\x0Alines\\x1B[31m.cue") + ": no such file\n"},
      {{"toc"}, 2, "pelorin: PELORIN_DRIVES: bad entry \"Q\\x0AR\": expected LETTER=DEVICE\n", {"PELORIN_DRIVES=Q\nR"}},
  });
}

}  // namespace
}  // namespace pelorin::testing
