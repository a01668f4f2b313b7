/*
 * Asks the database over HTTP and turns its answers into values the rest of the program can judge
 * by. LookUpCtdb sends the text of the table of contents, and the body passes through LookupBody
 * to ParseCtdbResponse, so each failure on the way ends as NotVerified with a reason.
 * FetchCtdbParity then takes one entry of such an answer, downloads its parity and turns it from
 * the file's row order into the column order PlanRepair reads.
 */
#include "ripper/ctdb/ctdb_lookup.h"

#include <algorithm>

#include "ripper/ctdb/disc_syndromes.h"

namespace pelorin::ripper::ctdb {

namespace {

std::string BaseUrl() { return ServiceBaseUrl(kCtdbBaseUrlVariable, kCtdbDefaultBaseUrl); }

CtdbLookup NotVerified(std::string reason) {
  CtdbLookup lookup;
  lookup.reason = std::move(reason);
  return lookup;
}

}  // namespace

HttpOptions CtdbHttpOptions() {
  using namespace std::chrono_literals;
  return {.connectTimeout = 5s, .totalTimeout = 15s, .stallTimeout = 5s, .maxBytes = kMaxCtdbResponseBytes,
          .userAgent = "pelorin"};
}

CtdbLookup LookUpCtdb(const CtdbToc& toc, const HttpOptions& options) {
  // The text of the table is digits, ':' and '-' only, so it needs no escaping in the query.
  const std::string url = BaseUrl() + "/lookup2.php?version=3&ctdb=1&fuzzy=0&metadata=none&toc=" + toc.text;
  const auto body = LookupBody(HttpGet(url, CappedFrom(options, CtdbHttpOptions())));
  if (!body.Ok()) return NotVerified(body.Error());
  // Success without a body means the database does not know the disc; a failure above leaves that
  // question open, hence the two states.
  if (!*body) {
    CtdbLookup lookup;
    lookup.state = CtdbLookup::State::NotInDatabase;
    return lookup;
  }
  auto response = ParseCtdbResponse(**body);
  if (!response.Ok()) return NotVerified("malformed answer: " + response.Error());
  CtdbLookup lookup;
  lookup.state = response->entries.empty() ? CtdbLookup::State::NotInDatabase : CtdbLookup::State::Found;
  lookup.response = std::move(*response);
  return lookup;
}

Result<CtdbParity> FetchCtdbParity(const CtdbEntry& entry, const HttpOptions& options) {
  const std::string base = BaseUrl();
  std::string url;
  if (!entry.parityPath.empty() && entry.parityPath.front() == '/' &&
      entry.parityPath.find("//") == std::string::npos) {
    // The slash after the base matters: without it, a host whose name merely begins with the
    // base's would match too. An empty path passes neither test and is refused.
    url = base + entry.parityPath;
  } else if (entry.parityPath.rfind(base + "/", 0) == 0) {
    url = entry.parityPath;
  } else {
    return Result<CtdbParity>::Fail("the entry's parity is not at the database (\"" + entry.parityPath.substr(0, 80) + "\")");
  }
  if (entry.strideSamples != kCtdbStrideSamples) {
    return Result<CtdbParity>::Fail("the entry's stride is " + std::to_string(entry.strideSamples) + " samples");
  }
  using namespace std::chrono_literals;
  HttpOptions capped = FilledFrom(options, CtdbHttpOptions());
  // A parity is far larger than a look-up's answer, so the caller's time is raised to at least 30
  // s, and the size limit is replaced whatever the caller gave.
  capped.totalTimeout = std::max<std::chrono::milliseconds>(capped.totalTimeout, 30s);
  capped.maxBytes = kMaxCtdbParityBytes;
  const auto answer = HttpGet(url, capped);
  if (!answer.Ok()) return Result<CtdbParity>::Fail(answer.Error());
  if (answer->status != kHttpOk) return Result<CtdbParity>::Fail("parity: HTTP " + std::to_string(answer->status));
  // Two bytes a word, parityWords rows of kStrideWords words. The size must match exactly, since
  // the loops below index the body without further checks.
  const std::size_t expected = static_cast<std::size_t>(entry.parityWords) * kStrideWords * 2;
  if (answer->body.size() != expected) {
    return Result<CtdbParity>::Fail("parity of " + std::to_string(answer->body.size()) + " bytes, not " +
                                    std::to_string(expected));
  }
  // Row j of the file is syndrome j of every column in turn.
  CtdbParity parity;
  parity.rows = std::min(entry.parityWords, kMaxParityWords);
  parity.syndromes.assign(static_cast<std::size_t>(kStrideWords) * kMaxParityWords, 0);
  const auto& body = answer->body;
  for (int j = 0; j < parity.rows; ++j) {
    for (int c = 0; c < kStrideWords; ++c) {
      // Words are little-endian. Word 2 of row 1 is read at byte 2 * (kStrideWords + 2) and stored
      // at 2 * kMaxParityWords + 1; slots past `rows` stay 0.
      const std::size_t at = 2 * (static_cast<std::size_t>(j) * kStrideWords + c);
      parity.syndromes[static_cast<std::size_t>(c) * kMaxParityWords + j] =
          static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
    }
  }
  // Column 0 lies at the front of the table, so index j is its syndrome j. Only as many are
  // compared as both sides hold.
  for (std::size_t j = 0; j < entry.firstColumn.size() && j < static_cast<std::size_t>(parity.rows); ++j) {
    if (parity.syndromes[j] != entry.firstColumn[j]) {
      return Result<CtdbParity>::Fail("the parity does not belong to the entry it was fetched for");
    }
  }
  return parity;
}

}  // namespace pelorin::ripper::ctdb
