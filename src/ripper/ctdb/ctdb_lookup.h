// Asks the CUETools database for the versions of a disc others submitted, and fetches the parity
// of one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ripper/ctdb/ctdb_response.h"
#include "ripper/ctdb/ctdb_toc.h"
#include "ripper/net/http_get.h"

namespace pelorin::ripper::ctdb {

inline constexpr const char* kCtdbBaseUrlVariable = "PELORIN_CTDB_URL";
inline constexpr const char* kCtdbDefaultBaseUrl = "http://db.cuetools.net";
// 32 syndromes of every column, the most an entry has, and a little room.
inline constexpr std::size_t kMaxCtdbParityBytes = 1024 * 1024;

struct CtdbLookup {
  enum class State { Found, NotInDatabase, NotVerified } state = State::NotVerified;
  CtdbResponse response;  // Found: at least one entry
  std::string reason;     // NotVerified: why, in words fit for the log
};

// 5 s to connect, 15 s for the whole answer (30 s for a parity), 5 s with nothing received,
// "pelorin" as the User-Agent.
HttpOptions CtdbHttpOptions();

// The base is PELORIN_CTDB_URL when set, else the database's own.
CtdbLookup LookUpCtdb(const CtdbToc& toc, const HttpOptions& options = {});

// The syndromes of every column of `entry`: [column * kMaxParityWords + j] for j below
// ParityRows(entry), checked against the entry's first column. The parity is fetched only from
// the database's own base; an entry pointing elsewhere is refused.
struct CtdbParity {
  int rows = 0;
  std::vector<std::uint16_t> syndromes;
};
Result<CtdbParity> FetchCtdbParity(const CtdbEntry& entry, const HttpOptions& options = {});

}  // namespace pelorin::ripper::ctdb
