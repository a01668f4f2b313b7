// pelorin info as a user runs it before a rip: the disc's identifiers and CD-Text, the releases
// MusicBrainz lists for it and what AccurateRip holds for each track, from loopback servers;
// and with --offline, the disc alone, with no request sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "disc_fixtures.h"
#include "support/loopback_http_server.h"
#include "support/musicbrainz_answer.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace pelorin::testing {
namespace {

using nlohmann::json;

// Tracks of 300, 400 and 500 frames start at 0, 300 and 700 and end at 1200. Track 2 has a title
// but no performer and track 3 has no CD-Text, so the tests cover partly and wholly missing texts.
constexpr const char* kDisc = R"j({"disc": {"tracks": [
    {"frames": 300, "cd_text": {"title": "Overture", "performer": "The Quiet Ensemble"}},
    {"frames": 400, "cd_text": {"title": "Café"}}, {"frames": 500}], "seed": 4,
  "cd_text": {"title": "Songs", "performer": "The Quiet Ensemble"}}})j";

// The ids come as hexadecimal text in the JSON. std::stoul throws on text that does not start as a
// number, which fails the test instead of yielding a zero id.
std::uint32_t FromHex(const json& text) { return static_cast<std::uint32_t>(std::stoul(text.get<std::string>(), nullptr, 16)); }

// A pressing of the disc named by `id` (info's own accuraterip_id) with these confidences.
std::string Pressing(const json& id, const std::vector<int>& confidences) {
  // The record opens with its track count in one byte, taken from the list's length, so callers
  // pass one confidence for each track of the disc.
  std::string out(1, static_cast<char>(confidences.size()));
  for (const char* key : {"id1", "id2", "cddb"}) PutLittleEndian32(out, FromHex(id[key]));
  for (const int confidence : confidences) {
    // A confidence takes a single byte, so values above 255 would be cut.
    out.push_back(static_cast<char>(confidence));
    // The value varies with the confidence, so two pressings differ for the same track: 9 gives
    // 0x12345681 and 3 gives 0x1234567b.
    PutLittleEndian32(out, 0x12345678u + static_cast<std::uint32_t>(confidence));
    PutLittleEndian32(out, 0);
  }
  return out;
}

class CliInfoProcessTest : public ::testing::Test {
 protected:
  // The disc is written first, since Info reads it. The offline run then supplies the identifiers
  // from which the tests build the server's paths and records; a failed ASSERT here keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_NE(server_.Port(), 0);
    WriteText(dir_.Path() / "disc.json", kDisc);
    const auto offline = Info({"--offline", "--json"});
    ASSERT_EQ(offline.status, 0) << offline.err;
    offline_ = json::parse(offline.out);
  }

  // Both services point at the loopback server even with --offline, so a request sent by mistake
  // would reach it and show in Requests().
  ProcessResult Info(std::vector<std::string> more) {
    std::vector<std::string> args{"info", "--image", dir_.File("disc.json")};
    args.insert(args.end(), more.begin(), more.end());
    return RunPelorin(args, {"PELORIN_MUSICBRAINZ_URL=" + server_.BaseUrl(), "PELORIN_ACCURATERIP_URL=" + server_.BaseUrl()});
  }

  TempDir dir_;
  LoopbackHttpServer server_;
  json offline_;
};

TEST_F(CliInfoProcessTest, OfflineTellsTheDiscAloneAndAsksNothing) {
  const auto text = Info({"--offline"});
  EXPECT_EQ(text.status, 0) << text.err;
  // SetUp's offline run came before this one against the same server, so the empty list speaks for
  // both.
  EXPECT_EQ(server_.Requests(), std::vector<std::string>{});
  const std::string id = offline_["musicbrainz_id"];
  // First track 1, last track 3, the end at frame 1200 and the three starts, worked out apart from
  // the tool's own answer.
  EXPECT_EQ(id, LibdiscidId(1, 3, 1200, {0, 300, 700}));
  const json& ar = offline_["accuraterip_id"];
  // The whole output is compared, so a line too many fails as well. The identifiers come from the
  // JSON run, which ties the two forms together; track 3 has no CD-Text and gets no line.
  EXPECT_EQ(text.out, "drive V\nCDDB id " + offline_["cddb_id"].get<std::string>() + "\nMusicBrainz id " + id +
                          "\nAccurateRip id " + ar["path"].get<std::string>() + " (3 audio tracks, id1 " +
                          ar["id1"].get<std::string>() + ", id2 " + ar["id2"].get<std::string>() + ", cddb " +
                          ar["cddb"].get<std::string>() +
                          ")\n"
                          "CD-Text title \"Songs\", performer \"The Quiet Ensemble\"\n"
                          "   01 title \"Overture\", performer \"The Quiet Ensemble\"\n"
                          "   02 title \"Café\"\n"
                          "MusicBrainz: not asked (--offline)\nAccurateRip: not asked (--offline)\n");
  // The j delimiter is needed: the text holds a parenthesis followed by a quote, which would end a
  // plain raw string early.
  EXPECT_EQ(offline_["musicbrainz"], json::parse(R"j({"state": "not_asked", "reason": "not asked (--offline)", "releases": []})j"));
  EXPECT_EQ(offline_["accuraterip"]["state"], "not_asked");
  EXPECT_EQ(offline_["cd_text"]["tracks"][1], json::parse(R"j({"number": 2, "title": "Café", "performer": ""})j"));
}

TEST_F(CliInfoProcessTest, OnlineListsTheReleasesAndEachTracksSubmissions) {
  const std::string id = offline_["musicbrainz_id"];
  const json& ar = offline_["accuraterip_id"];
  server_.Serve(MusicBrainzDiscPath(id),
                {.status = 200,
                 .body = DiscAnswer(id, {{.id = "rel-1", .title = "Songs", .artist = "The Band", .tracks = {"a", "b", "c"}},
                                         {.id = "rel-2", .title = "Songs (box)", .artist = "The Band",
                                          .tracks = {"a", "b", "c"}, .mediumPosition = 2, .mediumCount = 3}})});
  // Pressings simply follow one another in the body. Submissions add up per track across them: 9 +
  // 3 = 12, 8 + 0 = 8 and 7 + 2 = 9.
  server_.Serve("/" + ar["path"].get<std::string>(),
                {.status = 200, .body = Pressing(ar, {9, 8, 7}) + Pressing(ar, {3, 0, 2})});
  const auto text = Info({});
  EXPECT_EQ(text.status, 0) << text.err;
  const std::string out = text.out;
  // The colon matters: the earlier "MusicBrainz id" line must not match. If the text is missing,
  // substr throws and the test fails.
  const std::string tail = out.substr(out.find("MusicBrainz: "));
  EXPECT_EQ(tail,
            "MusicBrainz: 2 releases hold the disc\n"
            "  Songs / The Band, 1999-03-01, GB, barcode 4006381333931, disc 1 of 1 (rel-1)\n"
            "  Songs (box) / The Band, 1999-03-01, GB, barcode 4006381333931, disc 2 of 3 (rel-2)\n"
            "AccurateRip: the disc is in the database, 2 pressings\n"
            "track  submissions  each pressing's\n"
            "   01           12  9 3\n"
            "   02            8  8 0\n"
            "   03            9  7 2\n");

  const auto asJson = Info({"--json"});
  ASSERT_EQ(asJson.status, 0) << asJson.err;
  const json info = json::parse(asJson.out);
  EXPECT_EQ(info["musicbrainz"]["state"], "found");
  EXPECT_EQ(info["musicbrainz"]["releases"][1],
            json::parse(R"j({"id": "rel-2", "title": "Songs (box)", "artist": "The Band", "date": "1999-03-01",
                            "country": "GB", "barcode": "4006381333931", "disc": 2, "discs": 3})j"));
  EXPECT_EQ(info["accuraterip"]["pressings"], 2);
  EXPECT_EQ(info["accuraterip"]["tracks"][0], json::parse(R"j({"number": 1, "submissions": 12, "confidences": [9, 3]})j"));

  // A disc neither database knows, and one that cannot be reached, are no failure of info.
  server_.Serve("/" + ar["path"].get<std::string>(), {.status = 404, .body = ""});
  server_.Serve(MusicBrainzDiscPath(id), {.status = 404, .body = "{}"});
  const auto unknown = Info({});
  EXPECT_EQ(unknown.status, 0) << unknown.err;
  EXPECT_NE(unknown.out.find("MusicBrainz: the disc is not in the database\nAccurateRip: the disc is not in the database\n"),
            std::string::npos)
      << unknown.out;
  // Run without Info, so the loopback addresses are not passed on. Only the start of the message
  // is checked, not the reason in the parentheses.
  const auto none = RunPelorin({"info", "--image", dir_.File("disc.json")});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find("AccurateRip: not available ("), std::string::npos) << none.out;
}

}  // namespace
}  // namespace pelorin::testing
