// The database's name for a disc, its answer read whole or refused whole, and the look-up and
// parity fetch against a loopback server.
#include <gtest/gtest.h>

#include <nettle/base64.h>

#include <chrono>
#include <string>
#include <vector>

#include "ripper/ctdb/ctdb_lookup.h"
#include "ripper/ctdb/ctdb_reference.h"
#include "ripper/ctdb/ctdb_toc.h"
#include "support/loopback_http_server.h"
#include "support/scoped_env.h"

namespace pelorin::ripper::ctdb {
namespace {

using namespace std::chrono_literals;
using pelorin::testing::LoopbackHttpServer;
using pelorin::testing::ScopedEnv;

// Builds disc layouts and XML answers by hand and puts them through the disc naming, the answer
// parser, the look-up and the parity fetch. Document wraps what Entry writes, Entry carries a
// syndrome encoded by Base64, and the result reaches the parser directly through Body or over HTTP
// from the fixture's server. Layout runs a track up to the next start, or to the lead-out for the
// last, and marks the final dataTracksAtEnd tracks as data. The look-up finds the server through
// an environment variable, so the server has to exist before that variable is set.
DiscLayout Layout(std::vector<std::int32_t> starts, std::int32_t leadOut, int dataTracksAtEnd = 0) {
  DiscLayout disc;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const bool audio = i + static_cast<std::size_t>(dataTracksAtEnd) < starts.size();
    const std::int32_t end = i + 1 < starts.size() ? starts[i + 1] : leadOut;
    disc.tracks.push_back({.number = static_cast<int>(i) + 1, .start = starts[i], .length = end - starts[i], .audio = audio});
  }
  disc.leadOut = leadOut;
  return disc;
}

std::string Base64(const std::vector<std::uint16_t>& words) {
  const auto bytes = testing::Bytes(words);
  // The buffer takes the worst case and is cut afterwards to what was written: 16 words are 32
  // bytes, which reserve 43 + 3 characters and use 44. Update holds back the bits that fill no
  // whole character, so final must append after its 42 characters to add the last one and the
  // padding.
  std::string text(BASE64_ENCODE_LENGTH(bytes.size()) + BASE64_ENCODE_FINAL_LENGTH, '\0');
  base64_encode_ctx ctx;
  base64_encode_init(&ctx);
  std::size_t n = base64_encode_update(&ctx, text.data(), bytes.size(), bytes.data());
  n += base64_encode_final(&ctx, text.data() + n);
  text.resize(n);
  return text;
}

std::vector<std::uint8_t> Body(const std::string& text) { return {text.begin(), text.end()}; }

// The namespace has to be on the root: the same root without it is among the answers the parser
// must refuse.
std::string Document(const std::string& entries) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ctdb xmlns=\"") + kCtdbNamespace + "\">" + entries +
         "</ctdb>";
}

// The parity size and stride are fixed here, so a case that needs another value writes its own
// element. Text in `extra` goes in unescaped as further attributes.
std::string Entry(const std::string& id, const std::string& crc, int confidence, const std::string& syndrome,
                  const std::string& extra = "") {
  return "<entry id=\"" + id + "\" crc32=\"" + crc + "\" confidence=\"" + std::to_string(confidence) +
         "\" npar=\"16\" stride=\"5880\" syndrome=\"" + syndrome + "\" toc=\"0:11413:25024:45713:55220\" " + extra + "/>";
}

// Sixteen words, to agree with the npar of 16 that Entry writes; the fixed seed gives the same
// column on each run.
const std::vector<std::uint16_t> kColumn = testing::RandomWords(16, 4);

TEST(CtdbToc, TheTextAndIdentifierOfADiscAsTheDatabaseNamesIt) {
  // The identifier of this table is the one the database's documentation gives for it.
  const auto toc = CtdbTocOf(Layout({0, 11413, 25024, 45713}, 55220));
  ASSERT_TRUE(toc);
  EXPECT_EQ(toc->text, "0:11413:25024:45713:55220");
  EXPECT_EQ(toc->id, "VukMWWItblELRM.CEFpXxw0FlME-");
  // An enhanced CD: the data track is marked and the audio ends a session gap before it.
  const auto enhanced = CtdbTocOf(Layout({0, 11413, 25024, 45713, 70000}, 90000, 1));
  ASSERT_TRUE(enhanced);
  EXPECT_EQ(enhanced->text, "0:11413:25024:45713:-70000:90000");
  // The audio ends at 58600, not at the data track's start of 70000 nor at the lead-out.
  EXPECT_EQ(enhanced->audioEnd, 70000 - 11400);
  EXPECT_FALSE(CtdbTocOf(Layout({0}, 5000, 1)));  // no audio at all
}

TEST(CtdbResponse, AnAnswerIsReadWhole) {
  // The first entry mixes the case of its CRC digits and gives track CRCs of uneven length, down
  // to a single digit. The metadata element between the entries must be passed over without ending
  // the list or counting as an entry.
  const auto parsed = ParseCtdbResponse(Body(Document(
      Entry("42", "a1B2c3D4", 17, Base64(kColumn), "hasparity=\"/parity/42\" trackcrcs=\"01 2 ffffffff 0\"") +
      "<metadata source=\"musicbrainz\" artist=\"x\"/>" + Entry("7", "00000001", 2, Base64(kColumn)))));
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  ASSERT_EQ(parsed->entries.size(), 2u);
  const CtdbEntry& first = parsed->entries[0];
  EXPECT_EQ(first.id, 42);
  EXPECT_EQ(first.crc, 0xA1B2C3D4u);
  EXPECT_EQ(first.confidence, 17);
  EXPECT_EQ(first.strideSamples, 5880);
  EXPECT_EQ(first.firstColumn, kColumn);
  EXPECT_EQ(first.parityPath, "/parity/42");
  EXPECT_EQ(first.trackCrcs, (std::vector<std::uint32_t>{1, 2, 0xFFFFFFFF, 0}));
  // An entry without a hasparity attribute is still valid; the empty path is how a caller sees
  // that no parity is offered.
  EXPECT_TRUE(parsed->entries[1].parityPath.empty());
}

TEST(CtdbResponse, HostileAnswersAreRefusedWhole) {
  // A syndrome of the right length, so that a case built on it is not turned away for its
  // syndrome.
  const std::string good = Base64(kColumn);
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"not XML", "{\"entries\": []}"},
      {"another root", "<html><entry/></html>"},
      {"the right root in no namespace", "<ctdb><entry/></ctdb>"},
      {"an entity bomb", "<!DOCTYPE ctdb [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>" +
                             Document(Entry("1", "00000000", 1, good, "extra=\"&b;\""))},
      {"a CRC of nine digits", Document(Entry("1", "123456789", 1, good))},
      {"a CRC that is not hexadecimal", Document(Entry("1", "1234567g", 1, good))},
      {"a negative confidence", Document(Entry("1", "00000000", -3, good))},
      {"a syndrome too short", Document(Entry("1", "00000000", 1, Base64({1, 2, 3})))},
      {"a syndrome not base64", Document(Entry("1", "00000000", 1, "!!!!"))},
      {"no id", Document("<entry crc32=\"0\" confidence=\"1\" npar=\"16\" stride=\"5880\" toc=\"0:1\" syndrome=\"" + good + "\"/>")},
      {"a toc with letters", Document("<entry id=\"1\" crc32=\"0\" confidence=\"1\" npar=\"16\" stride=\"5880\" toc=\"0:x\" syndrome=\"" + good + "\"/>")},
      {"an odd npar", Document("<entry id=\"1\" crc32=\"0\" confidence=\"1\" npar=\"7\" stride=\"5880\" toc=\"0:1\" syndrome=\"" + good + "\"/>")},
      {"track CRCs with a word", Document(Entry("1", "00000000", 1, good, "trackcrcs=\"1 two 3\""))},
      {"cut short", Document(Entry("1", "00000000", 1, good)).substr(0, 120)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseCtdbResponse(Body(c.body)).Ok()) << c.what;
  }
}

class CtdbLookupTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against a server that has no port.
  void SetUp() override { ASSERT_NE(server_.Port(), 0); }
  HttpOptions Quick() { return {.connectTimeout = 500ms, .totalTimeout = 2s, .stallTimeout = 1s, .maxBytes = 0, .userAgent = {}}; }

  ScopedEnv noProxy_{"no_proxy", "127.0.0.1"};
  LoopbackHttpServer server_;
  // Members are built in the order declared, so server_ must stay above this line, which asks it
  // for its address.
  ScopedEnv base_{kCtdbBaseUrlVariable, server_.BaseUrl()};
  CtdbToc toc_ = *CtdbTocOf(Layout({0, 11413, 25024, 45713}, 55220));
  // The toc at the end repeats toc_'s text by hand; a change to the layout above has to be made
  // here too, or the server is asked for a path it was not given.
  std::string path_ = "/lookup2.php?version=3&ctdb=1&fuzzy=0&metadata=none&toc=0:11413:25024:45713:55220";
};

TEST_F(CtdbLookupTest, KnownUnknownAndUnreadableDiscs) {
  server_.Serve(path_, {.status = 200, .body = Document(Entry("5", "0000abcd", 3, Base64(kColumn)))});
  auto found = LookUpCtdb(toc_, Quick());
  ASSERT_EQ(found.state, CtdbLookup::State::Found) << found.reason;
  EXPECT_EQ(found.response.entries.at(0).crc, 0xABCDu);

  // Serving the same path again replaces the earlier answer. A well-formed document without
  // entries and a 404 both mean that the disc is unknown, which is kept apart from a look-up that
  // failed.
  server_.Serve(path_, {.status = 200, .body = Document("")});
  EXPECT_EQ(LookUpCtdb(toc_, Quick()).state, CtdbLookup::State::NotInDatabase);
  server_.Serve(path_, {.status = 404});
  EXPECT_EQ(LookUpCtdb(toc_, Quick()).state, CtdbLookup::State::NotInDatabase);

  // A server error says nothing about the disc, so the state is NotVerified and not NotInDatabase,
  // with the status given as the reason.
  server_.Serve(path_, {.status = 500});
  auto failed = LookUpCtdb(toc_, Quick());
  EXPECT_EQ(failed.state, CtdbLookup::State::NotVerified);
  EXPECT_EQ(failed.reason, "HTTP 500");
  server_.Serve(path_, {.status = 200, .body = "<ctdb>"});
  failed = LookUpCtdb(toc_, Quick());
  EXPECT_EQ(failed.state, CtdbLookup::State::NotVerified);
  // rfind from position 0 tests only the start of the reason, leaving the parser's own wording
  // free to change.
  EXPECT_EQ(failed.reason.rfind("malformed answer: ", 0), 0u) << failed.reason;
  server_.Serve(path_, {.status = 200, .body = std::string(kMaxCtdbResponseBytes + 10, ' ')});
  EXPECT_EQ(LookUpCtdb(toc_, Quick()).state, CtdbLookup::State::NotVerified);
}

TEST_F(CtdbLookupTest, AParityIsFetchedFromTheDatabaseOnlyAndMustBelongToItsEntry) {
  const auto disc = testing::RandomWords(4 * kStrideWords, 8);
  const std::string file = testing::ReferenceParityFile(disc, 16);
  CtdbEntry entry;
  entry.parityWords = 16;
  entry.strideSamples = kCtdbStrideSamples;
  // Column 0 ties a parity file to its entry: the fetch can compare the file's first column with
  // this one.
  entry.firstColumn = testing::ReferenceColumn(disc, 0, 0);
  entry.parityPath = "/parity?id=9";
  server_.Serve("/parity?id=9", {.status = 200, .body = file});
  auto parity = FetchCtdbParity(entry, Quick());
  ASSERT_TRUE(parity.Ok()) << parity.Error();
  EXPECT_EQ(parity->rows, 16);
  const auto column = testing::ReferenceColumn(disc, 777, 0);
  // The file is stored by rows and the result by columns: syndrome j of column 777 is word j *
  // kStrideWords + 777 in the file and lands at 777 * kMaxParityWords + j. A column away from 0
  // shows that the reordering holds beyond the one the entry already names.
  EXPECT_TRUE(std::equal(column.begin(), column.end(), parity->syndromes.begin() + 777 * kMaxParityWords));

  // Another host is a second server on the loopback, which must hear nothing.
  LoopbackHttpServer elsewhere;
  // The second server offers a complete, matching file at both paths, so a fetch that strayed
  // there would succeed and be noticed.
  elsewhere.Serve("/parity?id=9", {.status = 200, .body = file});
  elsewhere.Serve("/p", {.status = 200, .body = file});
  const std::string elsewhereHost = "127.0.0.1:" + std::to_string(elsewhere.Port());
  const struct {
    const char* what;
    std::string path;
    std::string body;
  } refused[] = {
      {"another host", elsewhere.BaseUrl() + "/parity?id=9", file},
      {"a path that leaves the host", "//" + elsewhereHost + "/p", file},
      {"a file cut short", "/short", file.substr(0, file.size() - 2)},
      {"another entry's parity", "/other", testing::ReferenceParityFile(testing::RandomWords(4 * kStrideWords, 9), 16)},
  };
  for (const auto& r : refused) {
    // A path with a leading slash is also served by the database's own server, the double-slash
    // one included; a full URL cannot be served as a path, so that case gets a placeholder.
    server_.Serve(r.path.rfind("/", 0) == 0 ? r.path : "/unused", {.status = 200, .body = r.body});
    CtdbEntry e = entry;
    e.parityPath = r.path;
    EXPECT_FALSE(FetchCtdbParity(e, Quick()).Ok()) << r.what;
  }
  // Checked after the loop, so it covers each refused case: refusing the answer is not enough, the
  // request itself must not be sent.
  EXPECT_TRUE(elsewhere.Requests().empty());
}

}  // namespace
}  // namespace pelorin::ripper::ctdb
