// The CUETools database as a user's rip meets it: a disc it confirms is read once, one it knows
// at another offset is told by its shift, one it does not know or answers wrongly is ripped as
// ever, and frames a scratch leaves in doubt are mended from its parity to the disc's own bytes.
// The answers are computed here from the disc image, the way a submitter's client computes them.
#include <gtest/gtest.h>

#include <nettle/base64.h>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

#include "disc_fixtures.h"
#include "ripper/ctdb/ctdb_lookup.h"
#include "ripper/ctdb/ctdb_reference.h"
#include "ripper/ctdb/ctdb_toc.h"
#include "ripper/ctdb/disc_syndromes.h"
#include "support/loopback_http_server.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;
namespace ctdb = ripper::ctdb;

constexpr std::int32_t kFrameBytes = 2352;
constexpr std::int32_t kLeadOut = 3000;
const std::vector<std::int32_t> kStarts{0, 1200, 2000};
const char* const kToc = "0:1200:2000:3000";

// A disc of three tracks; the repairs of earlier files take a shorter one (of 78 rows, the
// database's code needing 64), as each of them reads it several times.
struct DiscShape {
  std::int32_t leadOut;
  std::vector<std::int32_t> starts;
  std::string toc;
};
const DiscShape kDisc{kLeadOut, kStarts, kToc};
const DiscShape kShortDisc{800, {0, 300, 550}, "0:300:550:800"};

std::vector<std::uint8_t> WriteDisc(const TempDir& dir, const DiscShape& shape = kDisc) {
  return WriteAudioDisc(dir.Path(), shape.starts, shape.leadOut, 31);
}

std::string LookupOf(const DiscShape& shape) {
  return "/lookup2.php?version=3&ctdb=1&fuzzy=0&metadata=none&toc=" + shape.toc;
}

std::vector<std::uint16_t> Words(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint16_t> words(bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return words;
}

std::string Base64(const std::vector<std::uint16_t>& words) {
  const auto bytes = ctdb::testing::Bytes(words);
  std::string text(BASE64_ENCODE_LENGTH(bytes.size()) + BASE64_ENCODE_FINAL_LENGTH, '\0');
  base64_encode_ctx ctx;
  base64_encode_init(&ctx);
  std::size_t n = base64_encode_update(&ctx, text.data(), bytes.size(), bytes.data());
  n += base64_encode_final(&ctx, text.data() + n);
  text.resize(n);
  return text;
}

std::string Crc(const std::vector<std::uint8_t>& bin, std::int64_t first, std::int64_t end) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc32(0, bin.data() + first, static_cast<uInt>(end - first))));
  return text;
}

// The entry a submitter whose audio sits `shift` samples later than the image's would make; its
// track CRCs are the region's parts between the tracks' starts.
std::string Entry(const std::vector<std::uint8_t>& bin, int id, int confidence, int shift, bool parity,
                  bool trackCrcs = false, const DiscShape& shape = kDisc) {
  const auto words = Words(bin);
  const ctdb::ByteRange region = ctdb::RegionBytes(static_cast<std::int64_t>(words.size()), 2 * shift);
  const auto& starts = shape.starts;
  std::string tracks;
  for (std::size_t i = 0; trackCrcs && i < starts.size(); ++i) {
    const std::int64_t first = i == 0 ? region.offset : std::int64_t{starts[i]} * kFrameBytes + 4 * shift;
    const std::int64_t end =
        i + 1 == starts.size() ? region.offset + region.length : std::int64_t{starts[i + 1]} * kFrameBytes + 4 * shift;
    tracks += (i == 0 ? " trackcrcs=\"" : " ") + Crc(bin, first, end) + (i + 1 == starts.size() ? "\"" : "");
  }
  return "<entry id=\"" + std::to_string(id) + "\" crc32=\"" + Crc(bin, region.offset, region.offset + region.length) +
         "\" confidence=\"" + std::to_string(confidence) + "\" npar=\"16\" stride=\"5880\" syndrome=\"" +
         Base64(ctdb::testing::ReferenceColumn(words, 0, 2 * shift)) + "\" toc=\"" + shape.toc + "\"" +
         (parity ? " hasparity=\"/parity/" + std::to_string(id) + "\"" : "") + tracks + "/>";
}

std::string Document(const std::string& entries) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><ctdb xmlns=\"") + ctdb::kCtdbNamespace + "\">" +
         entries + "</ctdb>";
}

const std::string kLookup = LookupOf(kDisc);

std::string DiscId() { return ctdb::CtdbTocOf(AudioLayout(kStarts, kLeadOut))->id; }

json Summary(const std::string& out) { return json::parse(out.substr(out.rfind("\n{\"summary\"") + 1))["summary"]; }

void ExpectTheDisc(const json& summary, const std::vector<std::uint8_t>& bin) {
  for (std::size_t i = 0; i < kStarts.size(); ++i) {
    const std::int32_t end = i + 1 < kStarts.size() ? kStarts[i + 1] : kLeadOut;
    EXPECT_TRUE(WavAudio(summary["files"][i]["file"].get<std::string>()) ==
                std::vector<std::uint8_t>(bin.begin() + std::int64_t{kStarts[i]} * kFrameBytes,
                                          bin.begin() + std::int64_t{end} * kFrameBytes))
        << "track " << i + 1;
  }
}

TEST(CliCtdbRipProcessTest, TheDatabaseJudgesTheWholeDisc) {
  TempDir dir;
  const auto bin = WriteDisc(dir);
  std::vector<std::uint8_t> otherAudio = bin;
  for (auto& byte : otherAudio) byte ^= 0x5A;
  const struct {
    const char* name;
    int status;       // HTTP
    std::string body;
    const char* verdict;
    const char* text;  // the start of the verdict's words
    bool testPass;
    int ripStatus = 0;
  } cases[] = {
      {"confirmed", 200, Document(Entry(bin, 1, 7, 0, false)), "accurate", "accurate, confidence 7 of 7", false},
      {"another pressing", 200, Document(Entry(bin, 2, 4, 30, false)), "accurate",
       "accurate, confidence 4 of 4, at +30 samples", true},
      {"several entries", 200, Document(Entry(bin, 3, 2, -400, false) + Entry(bin, 4, 5, 0, false)), "accurate",
       "accurate, confidence 5 of 7", false},
      {"not in the database", 404, "", "not_verified", "not verified: not in the database", true},
      {"a hostile answer", 200, "<ctdb><entry id=\"1\"", "not_verified", "not verified: malformed answer", true},
      // The disc's table of contents with audio that lines up with the rip nowhere: the files are
      // the disc's, but nothing vouches for them and the database speaks against them.
      {"only other audio", 200, Document(Entry(otherAudio, 5, 3, 0, false)), "differs",
       "differs: matches none of the 1 entry found in it at any offset", true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server;
    server.Serve(kLookup, {.status = c.status, .body = c.body});
    const std::string out = dir.File(std::string("out-") + c.name);
    const ProcessResult rip = RunPelorin({"rip", "--image", dir.File("disc.cue"), "--out", out, "--events", "--json"},
                                         {"PELORIN_CTDB_URL=" + server.BaseUrl()});
    EXPECT_EQ(rip.status, c.ripStatus) << rip.err;
    EXPECT_EQ(rip.out.find(R"({"event":"TestPassStart"})") != std::string::npos, c.testPass) << rip.out;
    const json summary = Summary(rip.out);
    EXPECT_EQ(summary["ctdb"]["verdict"], c.verdict);
    EXPECT_EQ(summary["ctdb"]["text"].get<std::string>().rfind(c.text, 0), 0u) << summary["ctdb"]["text"];
    EXPECT_EQ(summary["ctdb"]["id"].get<std::string>(), DiscId());
    ExpectTheDisc(summary, bin);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kLookup});
  }
}

// A scratch: 300 samples of each of 20 frames read wrong, and differently, every time. Re-reads
// leave frames in doubt; the entry's parity mends them, and the files are the disc's bytes.
TEST(CliCtdbRipProcessTest, FramesLeftInDoubtAreMendedFromTheParityToTheDiscsBytes) {
  TempDir dir;
  const auto bin = WriteDisc(dir);
  WriteText(dir.Path() / "scratch.json", R"({"disc": {"cue": "disc.cue"},
      "faults": {"unstable": [{"first_frame": 1500, "end_frame": 1520, "seed": 9, "samples_per_frame": 300}]}})");
  LoopbackHttpServer server;
  server.Serve(kLookup, {.status = 200, .body = Document(Entry(bin, 8, 3, 0, true))});
  server.Serve("/parity/8", {.status = 200, .body = ctdb::testing::ReferenceParityFile(Words(bin), 16)});

  const ProcessResult offline =
      RunPelorin({"rip", "--image", dir.File("scratch.json"), "--out", dir.File("offline"), "--json", "--offline"});
  const json doubted = Summary(offline.out)["files"][1];
  ASSERT_FALSE(doubted["secure"]["unresolved"].empty()) << "the scratch must defeat the re-reads for this test to mean anything";

  for (const std::string format : {"wav", "flac"}) {
    SCOPED_TRACE(format);
    const std::string out = dir.File("out-" + format);
    const ProcessResult rip = RunPelorin({"rip", "--image", dir.File("scratch.json"), "--out", out, "-f", format, "--json"},
                                         {"PELORIN_CTDB_URL=" + server.BaseUrl()});
    ASSERT_EQ(rip.status, 0) << rip.err;
    const json summary = Summary(rip.out);
    EXPECT_EQ(summary["ctdb"]["verdict"], "accurate");
    EXPECT_FALSE(summary["ctdb"]["repaired"].empty());
    EXPECT_TRUE(summary["files"][1]["secure"]["unresolved"].empty());
    EXPECT_TRUE(summary["files"][1]["complete"].get<bool>());
    if (format == "wav") {
      ExpectTheDisc(summary, bin);
    } else {
      const auto raw = RunProcess({"flac", "--silent", "--decode", "--stdout", "--force-raw-format", "--endian=little",
                                   "--sign=signed", summary["files"][1]["file"].get<std::string>()})
                           .out;
      EXPECT_TRUE(std::vector<std::uint8_t>(raw.begin(), raw.end()) ==
                  std::vector<std::uint8_t>(bin.begin() + std::int64_t{kStarts[1]} * kFrameBytes,
                                            bin.begin() + std::int64_t{kStarts[2]} * kFrameBytes));
    }
    const std::string log = ReadText(summary["log"].get<std::string>());
    EXPECT_NE(log.find("Verdict:         accurate after a repair of"), std::string::npos) << log;
  }
}

// Yesterday's files judged by the database as a rip is: confirmed as they were written, and told
// apart from the disc once a byte of them is wrong.
TEST(CliCtdbRipProcessTest, AVerifyOfEarlierFilesAsksTheSecondDatabaseToo) {
  TempDir dir;
  const auto bin = WriteDisc(dir);
  const std::string out = dir.File("rip");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("disc.cue"), "--out", out, "--offline"}).status, 0);
  LoopbackHttpServer server;
  server.Serve(kLookup, {.status = 200, .body = Document(Entry(bin, 1, 6, 0, false))});
  const std::vector<std::string> env{"PELORIN_CTDB_URL=" + server.BaseUrl()};

  ProcessResult verify = RunPelorin({"verify", out, "--json"}, env);
  EXPECT_EQ(verify.status, 0) << verify.err;
  json ctdbJson = json::parse(verify.out)["verify"]["ctdb"];
  EXPECT_EQ(ctdbJson["verdict"], "accurate");
  EXPECT_EQ(ctdbJson["confidence"], 6);
  EXPECT_NE(RunPelorin({"verify", out}, env).out.find("CUETools database: accurate, confidence 6 of 6"), std::string::npos);

  {
    std::fstream track(out + "/track02.wav", std::ios::in | std::ios::out | std::ios::binary);
    track.seekp(44 + 400 * kFrameBytes + 1001);
    track.put('\x55');
  }
  verify = RunPelorin({"verify", out, "--json"}, env);
  EXPECT_EQ(verify.status, 5) << verify.err;
  ctdbJson = json::parse(verify.out)["verify"]["ctdb"];
  EXPECT_EQ(ctdbJson["verdict"], "differs") << ctdbJson;
  EXPECT_NE(verify.err.find("the CUETools database knows the disc by other audio"), std::string::npos) << verify.err;
}

// The disc as a drive that misreads frames [first, end) the same way every time gives it: its
// rip is damaged in those frames however often it is read.
// With `spareFirstColumn`, the words the database places its entries by are left as they were.
void WriteDamagedDisc(const TempDir& dir, const std::vector<std::uint8_t>& bin, std::int32_t first, std::int32_t end,
                      bool spareFirstColumn = false) {
  std::vector<std::uint8_t> damaged = bin;
  for (std::int64_t i = std::int64_t{first} * kFrameBytes; i < std::int64_t{end} * kFrameBytes; ++i) {
    if (!spareFirstColumn || (i / 2) % ctdb::kStrideWords != 0) damaged[i] ^= 0x5A;
  }
  std::ofstream(dir.Path() / "damaged.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  std::string cue = ReadText(dir.Path() / "disc.cue");
  cue.replace(cue.find("disc.bin"), 8, "damaged.bin");
  WriteText(dir.Path() / "damaged.cue", cue);
}

std::vector<std::uint8_t> DecodedFlac(const std::string& path) {
  const auto raw = RunProcess({"flac", "--silent", "--decode", "--stdout", "--force-raw-format", "--endian=little",
                               "--sign=signed", path})
                       .out;
  return {raw.begin(), raw.end()};
}

std::vector<std::uint8_t> TrackOf(const std::vector<std::uint8_t>& bin, std::size_t i, const DiscShape& shape) {
  const std::int32_t end = i + 1 < shape.starts.size() ? shape.starts[i + 1] : shape.leadOut;
  return {bin.begin() + std::int64_t{shape.starts[i]} * kFrameBytes, bin.begin() + std::int64_t{end} * kFrameBytes};
}

// Files damaged the same way on every read, as an earlier rip left them: the database's track
// checksums name the damaged track, and a verify --repair mends WAV and FLAC files alike to the
// disc's bytes, a FLAC file keeping its tags.
TEST(CliCtdbRipProcessTest, AVerifyRepairMendsEarlierFilesToTheDiscsBytes) {
  TempDir dir;
  const auto bin = WriteDisc(dir, kShortDisc);
  WriteDamagedDisc(dir, bin, 320, 400, true);  // eight strides in a row: the most one parity mends
  const std::string out = dir.File("rip");
  ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("damaged.cue"), "--out", out, "-f", "wav,flac", "--offline"}).status, 0);
  ASSERT_EQ(RunProcess({"metaflac", "--set-tag=COMMENT=kept through the repair", out + "/flac/track02.flac"}).status, 0);
  const std::string tags = RunProcess({"metaflac", "--export-tags-to=-", out + "/flac/track02.flac"}).out;
  LoopbackHttpServer server;
  server.Serve(LookupOf(kShortDisc), {.status = 200, .body = Document(Entry(bin, 8, 3, 0, true, true, kShortDisc))});
  server.Serve("/parity/8", {.status = 200, .body = ctdb::testing::ReferenceParityFile(Words(bin), 16)});
  const std::vector<std::string> env{"PELORIN_CTDB_URL=" + server.BaseUrl()};

  const ProcessResult before = RunPelorin({"verify", out + "/wav", "--json"}, env);
  EXPECT_EQ(before.status, 5) << before.err;
  const json tracks = json::parse(before.out)["verify"]["ctdb"]["tracks"];
  ASSERT_EQ(tracks.size(), 3u) << before.out;
  EXPECT_EQ(tracks[0]["matches"], true);
  EXPECT_EQ(tracks[1]["matches"], false);
  EXPECT_EQ(tracks[2]["matches"], true);

  for (const std::string format : {"wav", "flac"}) {
    SCOPED_TRACE(format);
    const ProcessResult verify = RunPelorin({"verify", out + "/" + format, "--repair", "--json"}, env);
    EXPECT_EQ(verify.status, 0) << verify.err;
    const json result = json::parse(verify.out)["verify"];
    EXPECT_EQ(result["repair"]["written"], true) << result["repair"];
    EXPECT_EQ(result["repair"]["files"], json::array({"track02." + format}));
    EXPECT_EQ(result["ctdb"]["verdict"], "accurate");
    EXPECT_EQ(result["ctdb"]["repaired"].size(), 1u);
    EXPECT_EQ(result["verdict"], "proven");
    for (std::size_t i = 0; i < kShortDisc.starts.size(); ++i) {
      const std::string file = out + "/" + format + "/track0" + std::to_string(i + 1) + "." + format;
      EXPECT_TRUE((format == "wav" ? WavAudio(file) : DecodedFlac(file)) == TrackOf(bin, i, kShortDisc)) << file;
    }
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out + "/" + format)) left += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(left, 0u) << "no copy is left beside the files";
  }
  EXPECT_EQ(RunProcess({"metaflac", "--export-tags-to=-", out + "/flac/track02.flac"}).out, tags);
}

// A repair the parity cannot make, one whose result the checksum does not confirm, or one of a
// file the mending cannot place its frames in, leaves every file as it was, to the byte and to
// its time.
TEST(CliCtdbRipProcessTest, ARepairThatCannotBeConfirmedChangesNothing) {
  TempDir dir;
  const auto bin = WriteDisc(dir, kShortDisc);
  const std::string parity = ctdb::testing::ReferenceParityFile(Words(bin), 16);
  // The parity of audio three words apart from the disc in a column the damage does not reach.
  std::vector<std::uint8_t> other = bin;
  for (const int row : {60, 61, 62}) other[2 * (std::size_t{ctdb::kStrideWords} * row + 100)] ^= 0x11;
  std::string hostile = parity;
  const auto column = ctdb::testing::ReferenceColumn(Words(other), 100, 0, 16);
  for (std::size_t j = 0; j < column.size(); ++j) {
    hostile[2 * (j * ctdb::kStrideWords + 100)] = static_cast<char>(column[j] & 0xFF);
    hostile[2 * (j * ctdb::kStrideWords + 100) + 1] = static_cast<char>(column[j] >> 8);
  }
  const struct {
    const char* name;
    std::int32_t end;  // of the damage from frame 320
    const std::string& parity;
    bool chunkBeforeAudio;  // the damaged file given a chunk between its header and its audio
    const char* why;
  } cases[] = {
      {"past the parity's limit", 410, parity, false, "hold more than 8 damaged words"},
      {"a hostile parity", 340, hostile, false, "does not give its checksum"},
      {"a chunk before the audio", 340, parity, true, "holds other chunks before its audio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDamagedDisc(dir, bin, 320, c.end, true);
    const std::string out = dir.File(std::string("rip-") + c.name);
    ASSERT_EQ(RunPelorin({"rip", "--image", dir.File("damaged.cue"), "--out", out, "--offline"}).status, 0);
    if (c.chunkBeforeAudio) {
      auto wav = ReadBytes(out + "/track02.wav");
      const std::vector<std::uint8_t> list{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
      wav.insert(wav.begin() + 36, list.begin(), list.end());
      wav[4] = static_cast<std::uint8_t>(wav[4] + list.size());
      std::ofstream(out + "/track02.wav", std::ios::binary)
          .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    LoopbackHttpServer server;
    server.Serve(LookupOf(kShortDisc), {.status = 200, .body = Document(Entry(bin, 8, 3, 0, true, true, kShortDisc))});
    server.Serve("/parity/8", {.status = 200, .body = c.parity});
    std::map<std::string, std::pair<std::vector<std::uint8_t>, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      files[entry.path().filename()] = {ReadBytes(entry.path()), entry.last_write_time()};
    }

    const ProcessResult verify = RunPelorin({"verify", out, "--repair"}, {"PELORIN_CTDB_URL=" + server.BaseUrl()});
    EXPECT_EQ(verify.status, 5) << verify.err;
    EXPECT_NE(verify.out.find("CUETools database: differs"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("its track checksums: track 1 matches (confidence 3); track 2 differs; track 3 "
                              "matches (confidence 3)"),
              std::string::npos);
    EXPECT_NE(verify.out.find("Not repaired: "), std::string::npos);
    EXPECT_NE(verify.out.find(c.why), std::string::npos);
    std::map<std::string, std::pair<std::vector<std::uint8_t>, std::filesystem::file_time_type>> after;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      after[entry.path().filename()] = {ReadBytes(entry.path()), entry.last_write_time()};
    }
    EXPECT_TRUE(after == files);
  }
}

}  // namespace
}  // namespace pelorin::testing
