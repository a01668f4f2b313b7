// Description files: the documented example, and the errors a hand-written file can make.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "emulator/description/description_file.h"
#include "emulator/drive/virtual_drive.h"
#include "emulator/mechanism/clock.h"
#include "emulator/scsi_exchange.h"

namespace pelorin::emulator::testing {
namespace {

// The first ```json block of the virtual drive's documentation.
std::string DocumentedExample() {
  const std::string doc = ReadText(std::filesystem::path(PELORIN_SOURCE_DIR) / "docs" / "virtual-drive.md");
  // The opening mark is 8 characters long, counting its newline, so open + 8 is the first
  // character of the JSON itself.
  const auto open = doc.find("```json\n");
  // If the opening mark is absent, open is npos and open + 8 wraps round to 7. That is still a
  // valid place to search from, and the next line rejects the result, so both positions can be
  // tested together.
  const auto close = doc.find("```", open + 8);
  if (open == std::string::npos || close == std::string::npos) return {};
  return doc.substr(open + 8, close - open - 8);
}

// The documented block goes through a real file and is checked twice: first field by field in the
// loaded description, then by sending SCSI commands to a drive built from it. The numbers here
// mirror the documentation, so a change to its example has to be matched in this test.
TEST(EmulatorDescriptionFile, TheDocumentedExampleLoadsAndBehavesAsItSays) {
  const std::string example = DocumentedExample();
  // An empty string means that a fence was not found. Stopping here keeps that apart from a JSON
  // error reported by the loader.
  ASSERT_FALSE(example.empty());
  TempFolder folder;
  std::string error;
  auto description = LoadDescriptionFile(folder.Write("drive.json", example), error);
  ASSERT_TRUE(description) << error;

  const auto& tracks = description->disc->Tracks();
  ASSERT_EQ(tracks.size(), 4u);
  // Frame 13650, which at 75 frames a second is 3 minutes and 2 seconds.
  EXPECT_EQ(tracks[1].start, 13500 + 150);
  // Control bits as the Q channel carries them: 0x02 permits digital copying, 0x01 marks
  // pre-emphasis.
  EXPECT_EQ(tracks[1].Control(), 0x02);
  EXPECT_EQ(tracks[2].Control(), 0x01);
  EXPECT_EQ(tracks[3].session, 2);
  EXPECT_EQ(description->profile.vendor, "ACME");
  EXPECT_EQ(description->profile.spindle, Spindle::ConstantAngular);
  EXPECT_EQ(description->profile.fullStrokeSeekMs, 150);
  EXPECT_EQ(description->profile.commandOverheadUs, 300);
  // 0x09 is the eject bit 0x08 with the lock bit 0x01. The loading mechanism is not among these
  // bits. It shows up only in the mode page read below, where the tray adds 0x20 and the byte
  // becomes 0x29.
  EXPECT_EQ(description->profile.capabilities[4], 0x09);
  EXPECT_EQ(description->profile.readCommands, ReadCommands({ReadCommand::ReadCdAllFields, ReadCommand::Read10}));
  // Frame 20000, which is read further down to provoke the error, lies just inside a range that
  // ends at 20001.
  EXPECT_EQ(description->faults.readErrors[0].endFrame, 20001);
  EXPECT_EQ(description->faults.readErrors[1].failingAttempts, kAlways);
  EXPECT_EQ(description->profile.readOffsetSamples, 667);
  EXPECT_EQ(description->profile.c2Quality, C2Quality::Wrong);
  EXPECT_EQ(description->faults.unstable[0].samplesPerFrame, 24);
  EXPECT_EQ(description->faults.corrupt[0].seed, 1u);
  EXPECT_EQ(description->disc->Metadata().catalog, "4006381333931");
  EXPECT_EQ(description->disc->Metadata().text.performer, "The Quiet Ensemble");
  EXPECT_EQ(tracks[0].isrc, "GBAYE6700149");
  ASSERT_EQ(tracks[0].laterIndexes.size(), 1u);
  EXPECT_EQ(tracks[0].laterIndexes[0].number, 2);
  EXPECT_EQ(tracks[0].laterIndexes[0].lba, 6000);
  EXPECT_FALSE(description->profile.subChannelWithAudio);
  // Text is compared as UTF-8, where C3 A9 is an e with an acute accent. The space after \xA9 also
  // ends the escape, which would otherwise swallow any hexadecimal digits that followed.
  EXPECT_EQ(tracks[1].text.title, "Caf\xC3\xA9 au lait");
  EXPECT_EQ(description->faults.badQCrc[0].every, 10u);

  // The test keeps its own hold on the clock it hands to the drive and never advances it, so the
  // last check can read the time that the drive's work took.
  auto clock = std::make_shared<ManualClock>();
  VirtualDrive drive(description->disc, description->profile, description->faults, clock);
  // MODE SENSE(10) is refused as an unknown operation code, 05/20/00, while the 6-byte form on the
  // next line asks for the same page and succeeds.
  EXPECT_EQ(FormatSense(Send(drive, {0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 0xFF, 0}, 255).sense), "05/20/00");
  // The 0x08 in byte 1 disables block descriptors, so page 2A follows the 4-byte header directly
  // and byte n of the page is at data[4 + n].
  const Answer page = Send(drive, {0x1A, 0x08, 0x2A, 0, 0xFF, 0}, 255);
  ASSERT_TRUE(page.Good());
  EXPECT_EQ(page.data[4 + 6], 0x29);                     // tray, eject, lock
  // The maximum read speed is big-endian: 0x23 and 0xD5 give 35 * 256 + 213 = 9173 kB/s, which is
  // 52 times the audio rate of 176.4.
  EXPECT_EQ(page.data[4 + 8] << 8 | page.data[4 + 9], 9173);
  // TEST UNIT READY answers "becoming ready" three times and succeeds on the fourth try. The reads
  // have to come after this loop, once the drive is ready.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FormatSense(Send(drive, {0, 0, 0, 0, 0, 0}).sense), "02/04/01");
  EXPECT_TRUE(Send(drive, {0, 0, 0, 0, 0, 0}).Good());
  // SET CD SPEED with 0xFFFF for both speeds fails with 05/24/00, an invalid field, and not with
  // the 05/20/00 of an unknown command.
  EXPECT_EQ(FormatSense(Send(drive, {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}).sense), "05/24/00");
  // The read offset of 667 samples is more than one frame of 588. Frame 2 begins at sample 1176,
  // so even 667 samples earlier is sample 509, still on the disc. Half of the 4704 bytes asked for
  // arrive.
  EXPECT_EQ(Send(drive, ReadCdBlock(2, 2, 0xF8), 2 * 2352).transferred, 2352u);  // the short transfer, clear of the offset
  EXPECT_EQ(FormatSense(Send(drive, ReadCdBlock(20000, 1, 0xF8), 2352).sense), "03/11/05");
  // The sub-channel comes on its own, never with the audio.
  EXPECT_EQ(FormatSense(Send(drive, ReadCdBlock(6000, 1, 0xF8, 0, 0x02), 2352 + 16).sense), "05/24/00");
  // With 0x00 for the main channel, the reply is just the 16 bytes of formatted Q. Frame 6000 is
  // where the first track's INDEX 02 was found above.
  const Answer q = Send(drive, ReadCdBlock(6000, 1, 0x00, 0, 0x02), 16);
  ASSERT_TRUE(q.Good());
  EXPECT_EQ(q.data[2], 0x02);  // INDEX 02 from its first frame
  // Kept for comparison with a second, identical read. Data that varies from one disc read to the
  // next can match for sure only if the repeat does not go back to the disc.
  const Answer unstable = Send(drive, ReadCdBlock(8000, 2, 0xF8), 2 * 2352);
  EXPECT_TRUE(Send(drive, ReadCdBlock(8000, 2, 0xF8), 2 * 2352).data == unstable.data);  // from the cache
  // The last log entry is the repeated read, so no other command may be sent between it and this
  // check.
  EXPECT_TRUE(drive.Log().Entries().back().servedFromCache);
  EXPECT_GT(clock->Now() - Clock::TimePoint{}, std::chrono::milliseconds(1800));  // the first read spun it up
}

// Both names are relative: the description names the sheet and the sheet names disc.bin. All three
// files are in the temporary folder, so the names have to be resolved from there and not from the
// working directory. The file holds 100 frames of 2352 bytes and the track starts at 0, which puts
// the lead-out at 100.
TEST(EmulatorDescriptionFile, FindsTheSheetBesideIt) {
  TempFolder folder;
  folder.WriteBytes("disc.bin", std::vector<std::uint8_t>(100 * 2352, 1));
  folder.Write("disc.cue", "FILE \"disc.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
  std::string error;
  const auto description = LoadDescriptionFile(folder.Write("drive.json", R"({"disc": {"cue": "disc.cue"}})"), error);
  ASSERT_TRUE(description) << error;
  EXPECT_EQ(description->disc->LeadOut(), 100);
}

struct BrokenCase {
  const char* name;
  const char* json;
  const char* error;  // after "drive.json: "
};

class EmulatorBrokenDescription : public ::testing::TestWithParam<BrokenCase> {};

// GoogleTest appends this to the test's name, so case names have to be unique and made of letters,
// digits and underscores.
std::string BrokenName(const ::testing::TestParamInfo<BrokenCase>& param) { return param.param.name; }

// The whole message is compared, path included, so rewording an error in the loader means changing
// its case below.
TEST_P(EmulatorBrokenDescription, SaysWhereAndWhy) {
  TempFolder folder;
  const std::string path = folder.Write("drive.json", GetParam().json);
  std::string error;
  EXPECT_FALSE(LoadDescriptionFile(path, error));
  std::string expected = path + ": " + GetParam().error;
  // The folder in the platform's own spelling, its separator included.
  const std::string_view placeholder = "{folder}/";
  // The temporary folder is known only at run time, while the cases are fixed strings. A case that
  // quotes a path writes {folder}/ instead, and only its first occurrence is replaced. In other
  // cases find returns npos and the text stays as it is.
  if (const auto at = expected.find(placeholder); at != std::string::npos) {
    // Joining an empty path adds the trailing separator, which makes up for the slash removed with
    // the placeholder.
    expected.replace(at, placeholder.size(), (folder.Path() / "").string());
  }
  EXPECT_EQ(error, expected);
}

// Some inputs sit at a limit. The text of not_json is 9 characters long, so the parser stops at
// column 10, and its wording is the JSON library's own. 1e400 is too large for a double.
// 18446744073709551612 is 2^64 - 4, which fits 64 unsigned bits but would turn into -4 if
// converted to signed. The offset limit of 5880 is ten frames of 588 samples. The ISRC has 11
// characters where 5 + 7 = 12 are needed. Index 0 falls on INDEX 01 itself, and a later index must
// come after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorBrokenDescription,
    ::testing::Values(
        BrokenCase{"not_json", "{\"disc\": ", "not valid JSON: parse error at line 1, column 10: syntax error while "
                                             "parsing value - unexpected end of input; expected '[', '{', or a literal"},
        BrokenCase{"number_too_large", R"({"disc": {"sample": true}, "seed": 1e400})",
                   "not valid JSON: number overflow parsing '1e400'"},
        BrokenCase{"no_disc", "{}", "no \"disc\""},
        BrokenCase{"misspelt_top_level_key", R"({"disc": {"sample": true}, "profle": {}})", "profle: unknown key"},
        BrokenCase{"two_discs", R"({"disc": {"sample": true, "cue": "a.cue"}})",
                   "disc: give exactly one of \"sample\", \"cue\" and \"tracks\""},
        BrokenCase{"track_without_frames", R"({"disc": {"tracks": [{"data": true}]}})", "disc.tracks[0]: no \"frames\""},
        BrokenCase{"negative_frames", R"({"disc": {"tracks": [{"frames": -5}]}})",
                   "disc.tracks[0].frames: must be from 1 to 2147483647"},
        BrokenCase{"frames_beyond_the_signed_range", R"({"disc": {"tracks": [{"frames": 18446744073709551612}]}})",
                   "disc.tracks[0].frames: must be from 1 to 2147483647"},
        BrokenCase{"session_skipped", R"({"disc": {"tracks": [{"frames": 5}, {"frames": 5, "session": 3}]}})",
                   "disc.tracks: sessions start at 1 and go up one at a time"},
        BrokenCase{"broken_sheet", R"({"disc": {"cue": "missing.cue"}})", "disc.cue: {folder}/missing.cue: cannot open the sheet"},
        BrokenCase{"unknown_read_command", R"({"disc": {"sample": true}, "profile": {"read_commands": ["read_10", "d5"]}})",
                   "profile.read_commands[1]: unknown read command 'd5'"},
        BrokenCase{"unknown_capability", R"({"disc": {"sample": true}, "profile": {"capabilities": ["lok"]}})",
                   "profile.capabilities[0]: unknown capability 'lok'"},
        BrokenCase{"speed_too_high", R"({"disc": {"sample": true}, "profile": {"max_read_speed_kbps": 70000}})",
                   "profile.max_read_speed_kbps: must be from 0 to 65535"},
        BrokenCase{"spindle", R"({"disc": {"sample": true}, "profile": {"spindle": "zclv"}})",
                   "profile.spindle: expected clv or cav"},
        BrokenCase{"read_offset_too_far", R"({"disc": {"sample": true}, "profile": {"read_offset_samples": -6000}})",
                   "profile.read_offset_samples: must be from -5880 to 5880"},
        BrokenCase{"c2_quality", R"({"disc": {"sample": true}, "profile": {"c2": true}})",
                   "profile.c2: expected accurate, none or wrong"},
        BrokenCase{"mechanism", R"({"disc": {"sample": true}, "profile": {"mechanism": "slot"}})",
                   "profile.mechanism: expected caddy, tray, popup, changer or magazine"},
        BrokenCase{"tray", R"({"disc": {"sample": true}, "faults": {"tray": "ajar"}})",
                   "faults.tray: expected loaded, empty or open"},
        BrokenCase{"bad_sense", R"({"disc": {"sample": true}, "faults": {"read_errors": [{"first_frame": 1, "sense": "3/11/0"}]}})",
                   "faults.read_errors[0].sense: expected \"KK/AA/QQ\" in hexadecimal"},
        BrokenCase{"bad_opcode", R"({"disc": {"sample": true}, "faults": {"failing_commands": [{"opcode": "BE", "sense": "05/24/00"}]}})",
                   "faults.failing_commands[0].opcode: expected a byte, such as 190 or \"0xBE\""},
        BrokenCase{"failing_command_without_sense", R"({"disc": {"sample": true}, "faults": {"failing_commands": [{"opcode": 0}]}})",
                   "faults.failing_commands[0]: no \"sense\""},
        BrokenCase{"jitter_range_backwards",
                   R"({"disc": {"sample": true}, "faults": {"jitter": [{"first_frame": 9, "end_frame": 3, "shift_bytes": 4}]}})",
                   "faults.jitter[0].end_frame: must be after first_frame"},
        BrokenCase{"jitter_key_misspelt",
                   R"({"disc": {"sample": true}, "faults": {"jitter": [{"first_frame": 9, "shift": 4}]}})",
                   "faults.jitter[0].shift: unknown key"},
        BrokenCase{"no_samples_damaged",
                   R"({"disc": {"sample": true}, "faults": {"corrupt": [{"first_frame": 9, "samples_per_frame": 0}]}})",
                   "faults.corrupt[0].samples_per_frame: must be from 1 to 588"},
        BrokenCase{"unstable_without_a_range", R"({"disc": {"sample": true}, "faults": {"unstable": [{"seed": 3}]}})",
                   "faults.unstable[0]: no \"first_frame\""},
        BrokenCase{"bad_catalog", R"({"disc": {"tracks": [{"frames": 5}], "catalog": "12345"}})",
                   "disc.catalog: expected 13 digits"},
        BrokenCase{"catalog_of_the_sample", R"({"disc": {"sample": true, "catalog": "4006381333931"}})",
                   "disc: \"catalog\" and \"cd_text\" describe a disc of \"tracks\" (a sheet has CATALOG and TITLE)"},
        BrokenCase{"index_before_index_1", R"({"disc": {"tracks": [{"frames": 50, "indexes": [0]}]}})",
                   "disc.tracks[0].indexes[0]: expected a frame after the track's INDEX 01"},
        BrokenCase{"indexes_out_of_order", R"({"disc": {"tracks": [{"frames": 50, "indexes": [30, 20]}]}})",
                   "disc.tracks: a track's later indexes begin inside it, after INDEX 01 and each after the one "
                   "before"},
        BrokenCase{"bad_isrc", R"({"disc": {"tracks": [{"frames": 5, "isrc": "USRC1760783"}]}})",
                   "disc.tracks[0].isrc: expected 5 capital letters or digits, then 7 digits"},
        BrokenCase{"cd_text_key", R"({"disc": {"tracks": [{"frames": 5, "cd_text": {"composer": "Nobody"}}]}})",
                   "disc.tracks[0].cd_text.composer: unknown key"},
        BrokenCase{"cd_text_character", R"({"disc": {"tracks": [{"frames": 5}], "cd_text": {"title": "\u6771"}}})",
                   "disc.cd_text.title: has a character that CD-Text cannot carry (printable ISO 8859-1)"},
        BrokenCase{"bad_q_crc_every_0", R"({"disc": {"sample": true}, "faults": {"bad_q_crc": [{"first_frame": 9, "every": 0}]}})",
                   "faults.bad_q_crc[0].every: must be from 1 to 4294967295"},
        BrokenCase{"count_word", R"({"disc": {"sample": true}, "faults": {"short_transfers": [{"opcode": 40, "max_bytes": 1, "times": "often"}]}})",
                   "faults.short_transfers[0].times: expected a whole number"}),
    BrokenName);

}  // namespace
}  // namespace pelorin::emulator::testing
