/*
 * Runs AccurateRip look-ups against a loopback server and checks both the state they end in and
 * the verdict a track gets from it. A typical test serves one canned answer at the disc's path,
 * calls LookUpAccurateRip with short limits, then hands the result to JudgeTrack and VerdictText.
 * The answer has to be set before the look-up starts. The last test needs no server: it compares
 * the configured limits with the text of the documents.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_answer.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/musicbrainz/musicbrainz_lookup.h"
#include "support/loopback_http_server.h"
#include "support/scoped_env.h"

namespace pelorin::ripper {
namespace {

using namespace std::chrono_literals;
using pelorin::testing::CannedAnswer;
using pelorin::testing::LoopbackHttpServer;
using pelorin::testing::StandInService;
using pelorin::testing::ScopedEnv;
using testing::Chunk;
using testing::Joined;
using State = AccurateRipLookup::State;

// kPath has to change with this identifier: its directories are the last three hex digits of id1
// taken backwards, so 0012abcd gives d/c/b, and 002 is the track count in three digits.
const AccurateRipDiscId kDisc{.audioTracks = 2, .id1 = 0x0012abcd, .id2 = 0x00ef5678, .cddb = 0x9a0bcd0b};
const char* const kPath = "/d/c/b/dBAR-002-0012abcd-00ef5678-9a0bcd0b.bin";
// The checksums of a rip that the database would call accurate, were its answer believed.
constexpr std::uint32_t kV1 = 0x11111111, kV2 = 0x22222222;
// Track 0 matches by its v2 checksum and track 1 by its v1, so one answer exercises both versions.
// A pressing of these takes 31 bytes: a 13-byte header and two entries of 9.
const std::vector<AccurateRipTrackEntry> kMatching = {{.confidence = 7, .crc = kV2, .crc450 = 0},
                                                      {.confidence = 7, .crc = kV1, .crc450 = 0}};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The 1 MiB allowed here is above the cap of 262144 bytes, so the oversized answers are refused by
// the cap and not by the caller's limit. The 300 ms total is what ends the slow answers.
HttpOptions Quick() { return {.connectTimeout = 300ms, .totalTimeout = 300ms, .maxBytes = 1 << 20, .userAgent = {}}; }

class RipperAccurateRipLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(server_.Port(), 0); }

  StandInService service_{kAccurateRipBaseUrlVariable};
  LoopbackHttpServer& server_ = service_.server;
};

TEST_F(RipperAccurateRipLookupTest, AKnownDiscIsFoundAtItsPathAndJudged) {
  server_.Serve(kPath, {.status = 200, .body = Text(Joined({Chunk(kDisc, kMatching), Chunk(kDisc, kMatching)}))});
  const auto lookup = LookUpAccurateRip(kDisc, Quick());
  ASSERT_EQ(lookup.state, State::Found) << lookup.reason;
  EXPECT_EQ(server_.Requests(), std::vector<std::string>{kPath});
  ASSERT_EQ(lookup.response.pressings.size(), 2u);
  EXPECT_EQ(VerdictText(JudgeTrack(lookup, 0, kV1, kV2)), "accurately ripped (v2, confidence 14 of 14)");
  EXPECT_EQ(VerdictText(JudgeTrack(lookup, 1, kV1, kV2)), "accurately ripped (v1, confidence 14 of 14)");
}

// The 404 counts as an answer about the disc, so the verdict is a firm one, while the 503 further
// down leaves the tracks unverified.
TEST_F(RipperAccurateRipLookupTest, OnlyA404SaysTheDiscIsUnknown) {
  server_.Serve(kPath, {.status = 404, .body = "no such file"});
  const auto lookup = LookUpAccurateRip(kDisc, Quick());
  EXPECT_EQ(lookup.state, State::NotInDatabase) << lookup.reason;
  EXPECT_EQ(VerdictText(JudgeTrack(lookup, 0, kV1, kV2)), "not in the database");
}

// Each of these answers holds, where it holds anything, entries that would make the rip
// accurate; none may be believed.
TEST_F(RipperAccurateRipLookupTest, AnAnswerThatCannotBeTrustedLeavesTheRipUnverified) {
  AccurateRipDiscId otherDisc = kDisc;
  otherDisc.id1 += 1;
  const std::string good = Text(Chunk(kDisc, kMatching));
  std::string garbage;
  // The first byte is 11, read as a count of 11 tracks where the disc has 2, so the header does
  // not match.
  for (int i = 0; i < 997; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xff);
  // Whole pressings of this disc, repeated until 8457 of them make 262167 bytes, 23 over the cap;
  // only the size is wrong with them.
  std::string oversized;
  while (oversized.size() <= kMaxAccurateRipResponseBytes) oversized += good;
  // In the second case 31 of 62 announced bytes arrive. They would parse as a whole pressing, so
  // only the announced length shows the loss. The slow body needs 16 pieces 100 ms apart, about
  // 1.5 s against the 300 ms allowed.
  struct Case {
    const char* name;
    CannedAnswer answer;
    // Some reasons go on past the part fixed here, such as the rest of the other disc's
    // identifier.
    std::string reason;  // the start of it
  } const cases[] = {
      {"truncated", {.status = 200, .body = good, .closeAfter = good.size() - 4},
       "the connection closed before the whole answer arrived"},
      {"cut at a whole pressing but announced longer",
       {.status = 200, .body = good + good, .closeAfter = good.size()},
       "the connection closed before the whole answer arrived"},
      {"oversized", {.status = 200, .body = oversized}, "the answer is larger than 262144 bytes"},
      {"oversized, unannounced", {.status = 200, .body = oversized, .announceLength = false},
       "the answer is larger than 262144 bytes"},
      {"garbage", {.status = 200, .body = garbage}, "malformed answer: pressing 1 is for another disc"},
      {"trailing garbage", {.status = 200, .body = good + "\x01\x02"},
       "malformed answer: after pressing 1 the answer has 2 bytes more"},
      {"another disc's answer", {.status = 200, .body = Text(Chunk(otherDisc, kMatching))},
       "malformed answer: pressing 1 is for another disc (002-0012abce-"},
      {"empty", {.status = 200, .body = ""}, "malformed answer: the answer is empty"},
      {"server error", {.status = 503, .body = good}, "HTTP 503"},
      {"slow to answer", {.status = 200, .body = good, .delay = 3s}, "timed out after "},
      {"slow body", {.status = 200, .body = good, .pieceBytes = 2, .pieceDelay = 100ms}, "timed out after "},
      {"never answers", {.neverAnswer = true}, "timed out after "},
  };
  for (const auto& c : cases) {
    server_.Serve(kPath, c.answer);
    const auto lookup = LookUpAccurateRip(kDisc, Quick());
    EXPECT_EQ(lookup.state, State::NotVerified) << c.name;
    EXPECT_EQ(lookup.reason.substr(0, c.reason.size()), c.reason) << c.name << ": " << lookup.reason;
    const auto verdict = JudgeTrack(lookup, 0, kV1, kV2);
    EXPECT_EQ(verdict.kind, AccurateRipVerdict::Kind::NotVerified) << c.name;
    EXPECT_EQ(VerdictText(verdict), "not verified: " + lookup.reason) << c.name;
  }
}

TEST_F(RipperAccurateRipLookupTest, ANetworkThatCannotBeReachedLeavesTheRipUnverified) {
  // The look-up takes its base address from this variable, so a port nobody listens on makes the
  // connection itself fail.
  const ScopedEnv closed(kAccurateRipBaseUrlVariable,
                         "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/accuraterip");
  const auto lookup = LookUpAccurateRip(kDisc, Quick());
  EXPECT_EQ(lookup.state, State::NotVerified);
  EXPECT_EQ(VerdictText(JudgeTrack(lookup, 0, kV1, kV2)), "not verified: offline: could not connect to 127.0.0.1");
}

// The caller's limit may be lower than the cap, never higher.
TEST_F(RipperAccurateRipLookupTest, TheCallersByteLimitHoldsBelowTheCap) {
  server_.Serve(kPath, {.status = 200, .body = Text(Chunk(kDisc, kMatching))});
  HttpOptions options = Quick();
  // The answer is 31 bytes, so 20 is too few for it, and the reason names the caller's figure
  // instead of the cap.
  options.maxBytes = 20;
  EXPECT_EQ(LookUpAccurateRip(kDisc, options).reason, "the answer is larger than 20 bytes");
}

// A download that stops after its first bytes ends at the stall limit the look-up was given, not
// at the whole answer's, and the tracks say why they are not verified.
TEST_F(RipperAccurateRipLookupTest, AStalledDownloadEndsUnverifiedAtTheStallLimit) {
  const std::string good = Text(Joined({Chunk(kDisc, kMatching), Chunk(kDisc, kMatching)}));
  // Ten of the 62 bytes go out and the next piece is an hour away, which leaves the 300 ms stall
  // limit to end the wait long before the 60 s total.
  server_.Serve(kPath, {.status = 200, .body = good, .pieceBytes = 10, .pieceDelay = 1h});
  HttpOptions options = Quick();
  options.totalTimeout = 60s;
  options.stallTimeout = 300ms;
  const auto started = std::chrono::steady_clock::now();
  const auto lookup = LookUpAccurateRip(kDisc, options);
  // Generous: only the whole answer's 60 s would be later.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(lookup.state, State::NotVerified);
  EXPECT_EQ(VerdictText(JudgeTrack(lookup, 0, kV1, kV2)), "not verified: stalled: nothing received for 0.3 s");
}

// Runs of spaces and newlines become one space, and leading ones vanish, so a phrase is found even
// where the document wraps it. A file that cannot be opened gives an empty text, which fails the
// searches.
std::string Collapsed(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string out;
  for (const char c : text.str()) {
    if (c == '\n' || c == ' ') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The division drops fractions: 1500 ms would read as 1, so only limits of whole seconds are
// compared exactly.
std::string Seconds(std::chrono::milliseconds value) { return std::to_string(value.count() / 1000); }

// The limits the look-ups use are the ones their documents promise, read from the documents.
TEST(RipperLookUpLimitsTest, TheDocumentsStateTheLimitsTheLookUpsUse) {
  const std::filesystem::path docs = std::filesystem::path(PELORIN_SOURCE_DIR) / "docs";
  const HttpOptions accurateRip = AccurateRipHttpOptions();
  const std::string table = Collapsed(docs / "accuraterip.md");
  EXPECT_NE(table.find("| connecting | " + Seconds(accurateRip.connectTimeout) + " s |"), std::string::npos);
  EXPECT_NE(table.find("| the whole answer | " + Seconds(accurateRip.totalTimeout) + " s |"), std::string::npos);
  EXPECT_NE(table.find("| nothing received | " + Seconds(accurateRip.stallTimeout) + " s |"), std::string::npos);
  EXPECT_NE(table.find("| size of the answer | " + std::to_string(accurateRip.maxBytes / 1024) + " KiB |"),
            std::string::npos);

  const HttpOptions musicBrainz = MusicBrainzHttpOptions();
  const std::string promise = "waits " + Seconds(musicBrainz.connectTimeout) +
                              " seconds at most for a connection, " + Seconds(musicBrainz.stallTimeout) +
                              " with nothing received and " + Seconds(musicBrainz.totalTimeout) +
                              " for the answer, reads at most " +
                              std::to_string(musicBrainz.maxBytes / (1024 * 1024)) + " MiB of it";
  EXPECT_NE(Collapsed(docs / "cli.md").find(promise), std::string::npos) << promise;
}

}  // namespace
}  // namespace pelorin::ripper
