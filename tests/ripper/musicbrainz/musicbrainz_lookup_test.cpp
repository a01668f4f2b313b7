#include "ripper/musicbrainz/musicbrainz_lookup.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/loopback_http_server.h"
#include "support/musicbrainz_answer.h"
#include "support/scoped_env.h"

namespace pelorin::ripper {
namespace {

using namespace std::chrono_literals;
using pelorin::testing::CannedAnswer;
using pelorin::testing::LoopbackHttpServer;
using pelorin::testing::StandInService;
using State = MusicBrainzLookup::State;

constexpr const char* kDisc = "Ou4tNFIkGilSz7nhSuwyoJUztP0-";
const std::string kPath = std::string("/ws/2/discid/") + kDisc + "?inc=recordings+artist-credits+release-groups&cdstubs=no&fmt=json";

HttpOptions Quick() { return {.connectTimeout = 300ms, .totalTimeout = 500ms, .maxBytes = 0, .userAgent = {}}; }

class RipperMusicBrainzLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(server_.Port(), 0); }

  StandInService service_{kMusicBrainzBaseUrlVariable};
  LoopbackHttpServer& server_ = service_.server;
};

// One release, several, none: each as the service answers it, at the path it asks.
TEST_F(RipperMusicBrainzLookupTest, OneReleaseSeveralAndNone) {
  struct Case {
    CannedAnswer answer;
    State state;
    std::size_t releases;
  } const cases[] = {
      {{.status = 200, .body = testing::DiscAnswer(kDisc, {{.id = "a", .title = "A", .artist = "X", .tracks = {"1"}}})},
       State::Found, 1},
      {{.status = 200, .body = testing::DiscAnswer(kDisc, {{.id = "a", .title = "A", .artist = "X", .tracks = {"1"}},
                                                           {.id = "b", .title = "B", .artist = "Y", .tracks = {"1"}}})},
       State::Found, 2},
      {{.status = 404, .body = R"({"error": "Not Found", "help": "For usage, please see the documentation"})"},
       State::NotFound, 0},
      {{.status = 200, .body = testing::DiscAnswer(kDisc, {})}, State::NotFound, 0},
  };
  for (const auto& c : cases) {
    server_.Serve(kPath, c.answer);
    MusicBrainzClient client("1.4", Quick());
    const MusicBrainzLookup lookup = client.LookUpDisc(kDisc);
    EXPECT_EQ(lookup.state, c.state) << lookup.reason;
    EXPECT_EQ(lookup.releases.size(), c.releases);
  }
  EXPECT_EQ(server_.Requests().back(), kPath);
}

// A server that is down, silent, slow to say anything, or sends what is no answer gives a
// reason and no releases, within the time-out.
TEST_F(RipperMusicBrainzLookupTest, WhatIsNoAnswerSaysWhy) {
  struct Case {
    CannedAnswer answer;
    const char* reason;
  } const cases[] = {
      {{.neverAnswer = true}, "timed out"},
      {{.status = 500, .body = "oops"}, "HTTP 500"},
      {{.status = 200, .body = "{\"releases\": [{\"title\": ["}, "malformed answer: the answer is not JSON"},
      {{.status = 200, .body = std::string(5 * 1024 * 1024, ' ')}, ""},
  };
  for (const auto& c : cases) {
    server_.Serve(kPath, c.answer);
    MusicBrainzClient client("1.4", Quick());
    const auto started = std::chrono::steady_clock::now();
    const MusicBrainzLookup lookup = client.LookUpDisc(kDisc);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_EQ(lookup.state, State::Unavailable);
    EXPECT_NE(lookup.reason.find(c.reason), std::string::npos) << lookup.reason;
    EXPECT_FALSE(lookup.reason.empty());
  }
  MusicBrainzClient client("1.4", Quick());
  EXPECT_EQ(client.LookUpDisc("../../etc/passwd?").state, State::Unavailable);
}

// The client's size limit is the service's, whatever the HTTP client would take by itself: an
// answer of 2 MiB is read, one past 4 MiB is refused.
TEST_F(RipperMusicBrainzLookupTest, AnswersUpToFourMebibytesAreRead) {
  const std::string answer =
      testing::DiscAnswer(kDisc, {{.id = "a", .title = "A", .artist = "X", .tracks = {"1"}}});
  const std::size_t limit = 4 * 1024 * 1024;
  struct Case {
    std::size_t bytes;
    State state;
    std::string reason;
  } const cases[] = {
      {2 * 1024 * 1024, State::Found, ""},
      {limit, State::Found, ""},
      {limit + 1, State::Unavailable, "the answer is larger than 4194304 bytes"},
  };
  for (const auto& c : cases) {
    // JSON allows the white space after the value, so the size changes and the answer does not.
    server_.Serve(kPath, {.status = 200, .body = answer + std::string(c.bytes - answer.size(), ' ')});
    MusicBrainzClient client("1.4");
    const MusicBrainzLookup lookup = client.LookUpDisc(kDisc);
    EXPECT_EQ(lookup.state, c.state) << c.bytes << ": " << lookup.reason;
    EXPECT_EQ(lookup.reason, c.reason) << c.bytes;
  }
}

// The service allows one request a second; a 503 is its way of saying "slower", and is asked
// once more after that second.
TEST_F(RipperMusicBrainzLookupTest, AtMostOneRequestASecond) {
  server_.Serve(kPath, {.status = 503, .body = "slow down"});
  MusicBrainzClient client("1.4", Quick());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client.LookUpDisc(kDisc).state, State::Unavailable);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_EQ(server_.Requests().size(), 2u);
  // Four requests from one client: a second between each, however the look-ups fall.
  client.LookUpDisc(kDisc);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_EQ(server_.Requests().size(), 4u);
}

}  // namespace
}  // namespace pelorin::ripper
