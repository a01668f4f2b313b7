#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ripper/net/http_get.h"
#include "support/loopback_http_server.h"
#include "support/scoped_env.h"

namespace pelorin::ripper {
namespace {

using namespace std::chrono_literals;
using pelorin::testing::CannedAnswer;
using pelorin::testing::LoopbackHttpServer;
using pelorin::testing::ScopedEnv;

std::string Text(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

// Short limits keep the suite fast; the slow cases are slow by seconds, not by milliseconds.
HttpOptions Quick(std::size_t maxBytes = 1000) {
  return {.connectTimeout = 300ms, .totalTimeout = 300ms, .stallTimeout = 5s, .maxBytes = maxBytes,
          .userAgent = "pelorin-test"};
}

class RipperHttpGetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(server_.Port(), 0); }
  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  // A proxy from the environment would take loopback requests elsewhere.
  ScopedEnv noProxy_{"no_proxy", "127.0.0.1"};
  LoopbackHttpServer server_;
};

TEST_F(RipperHttpGetTest, AnswersWithAnyStatusAndTheWholeBody) {
  server_.Serve("/plain", {.status = 200, .body = "hello"});
  server_.Serve("/pieces", {.status = 200, .body = std::string(500, 'p'), .pieceBytes = 64, .pieceDelay = 5ms});
  server_.Serve("/busy", {.status = 503, .body = "try later"});
  server_.Serve("/moved", {.status = 302, .headers = {{"Location", "/plain"}}});
  struct Case {
    const char* path;
    long status;
    std::string body;
  } const cases[] = {
      {"/plain", 200, "hello"},
      {"/pieces", 200, std::string(500, 'p')},
      {"/busy", 503, "try later"},
      {"/moved", 200, "hello"},
      {"/nothing-here", 404, ""},
  };
  for (const auto& c : cases) {
    const auto answer = HttpGet(Url(c.path), Quick());
    ASSERT_TRUE(answer.Ok()) << c.path << ": " << answer.Error();
    EXPECT_EQ(answer->status, c.status) << c.path;
    EXPECT_EQ(Text(answer->body), c.body) << c.path;
  }
}

TEST_F(RipperHttpGetTest, EveryFailureHasAReasonForTheUser) {
  const std::string big(1001, 'x');
  server_.Serve("/big", {.status = 200, .body = big});
  server_.Serve("/big-unannounced", {.status = 200, .body = big, .announceLength = false});
  server_.Serve("/cut", {.status = 200, .body = std::string(500, 'c'), .closeAfter = 100});
  server_.Serve("/late", {.status = 200, .body = "late", .delay = 3s});
  server_.Serve("/trickle", {.status = 200, .body = std::string(900, 't'), .pieceBytes = 10, .pieceDelay = 100ms});
  server_.Serve("/silent", {.neverAnswer = true});
  server_.Serve("/loop", {.status = 302, .headers = {{"Location", "/loop"}}});
  server_.Serve("/to-file", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});
  server_.Serve("/to-ftp", {.status = 301, .headers = {{"Location", "ftp://127.0.0.1/x"}}});
  const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/x";
  struct Case {
    std::string url;
    std::string reason;  // the start of it where it goes on with a time
  } const cases[] = {
      {Url("/big"), "the answer is larger than 1000 bytes"},
      {Url("/big-unannounced"), "the answer is larger than 1000 bytes"},
      {Url("/cut"), "the connection closed before the whole answer arrived"},
      {Url("/late"), "timed out after "},
      {Url("/trickle"), "timed out after "},
      {Url("/silent"), "timed out after "},
      {Url("/loop"), "more than 3 redirects"},
      {Url("/to-file"), "refused to go to an address that is not http or https"},
      {Url("/to-ftp"), "refused to go to an address that is not http or https"},
      {"file:///etc/passwd", "refused to go to an address that is not http or https"},
      {closed, "offline: could not connect to 127.0.0.1"},
  };
  for (const auto& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    const auto answer = HttpGet(c.url, Quick());
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(answer.Ok()) << c.url;
    EXPECT_EQ(answer.Error().substr(0, c.reason.size()), c.reason) << c.url << ": " << answer.Error();
    // Well inside the slow answers' seconds: the 300 ms limits ended them.
    EXPECT_LT(took, 2s) << c.url;
  }
}

// The body stops being read once it passes the limit, long before a slow server would finish.
TEST_F(RipperHttpGetTest, AnOversizedBodyIsCutOffAsItArrives) {
  server_.Serve("/flood", {.status = 200, .body = std::string(100000, 'f'), .pieceBytes = 600, .pieceDelay = 50ms,
                           .announceLength = false});
  HttpOptions options = Quick();
  options.totalTimeout = 5s;
  const auto started = std::chrono::steady_clock::now();
  const auto answer = HttpGet(Url("/flood"), options);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(answer.Ok());
  EXPECT_EQ(answer.Error(), "the answer is larger than 1000 bytes");
  EXPECT_LT(took, 2s);  // the whole body would take eight seconds
}

// The stall limit is the time with nothing received, whatever came before it: curl's own
// low-speed limit averaged the last seconds, so a transfer that stopped after its first bytes ran
// on for seconds past it.
TEST_F(RipperHttpGetTest, AStalledTransferEndsAtItsOwnLimit) {
  server_.Serve("/stops", {.status = 200, .body = std::string(900, 's'), .pieceBytes = 100, .pieceDelay = 1h});
  server_.Serve("/says-nothing", {.status = 200, .body = "late", .delay = 1h});
  server_.Serve("/trickle", {.status = 200, .body = std::string(30, 't'), .pieceBytes = 3, .pieceDelay = 100ms});
  HttpOptions options = Quick();
  options.totalTimeout = 60s;
  options.stallTimeout = 400ms;
  for (const char* path : {"/stops", "/says-nothing"}) {
    const auto answer = HttpGet(Url(path), options);
    ASSERT_FALSE(answer.Ok()) << path;
    EXPECT_EQ(answer.Error(), "stalled: nothing received for 0.4 s") << path;
  }
  // Slow is not stalled: bytes keep coming, each well inside the limit.
  const auto slow = HttpGet(Url("/trickle"), options);
  ASSERT_TRUE(slow.Ok()) << slow.Error();
  EXPECT_EQ(Text(slow->body), std::string(30, 't'));
}

// The client has no limits of its own that could win over a service's: a caller that states none
// is refused before anything is sent.
TEST_F(RipperHttpGetTest, ALookUpWithoutLimitsIsRefused) {
  server_.Serve("/plain", {.status = 200, .body = "hello"});
  HttpOptions none;
  none.userAgent = "pelorin-test";
  HttpOptions noStall = Quick();
  noStall.stallTimeout = 0ms;
  for (const HttpOptions& options : {none, noStall, Quick(0)}) {
    const auto answer = HttpGet(Url("/plain"), options);
    ASSERT_FALSE(answer.Ok());
    EXPECT_EQ(answer.Error(), "the look-up set no limit for its time or its answer's size");
  }
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(RipperHttpGetTest, SeveralThreadsFetchAtOnce) {
  server_.Serve("/a", {.status = 200, .body = "first"});
  server_.Serve("/b", {.status = 200, .body = "second", .delay = 20ms});
  std::vector<std::optional<std::string>> bodies(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto answer = HttpGet(Url(i % 2 == 0 ? "/a" : "/b"), Quick());
      if (answer.Ok()) bodies[i] = Text(answer->body);
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i], std::optional<std::string>(i % 2 == 0 ? "first" : "second")) << i;
  }
  EXPECT_EQ(server_.Requests().size(), bodies.size());
}

}  // namespace
}  // namespace pelorin::ripper
