// Asks the AccurateRip database what others got from the same disc.
#pragma once

#include <optional>
#include <string>

#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/accuraterip/accurate_rip_response.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/net/http_get.h"

namespace pelorin::ripper {

inline constexpr const char* kAccurateRipBaseUrlVariable = "PELORIN_ACCURATERIP_URL";
inline constexpr const char* kAccurateRipDefaultBaseUrl = "http://www.accuraterip.com/accuraterip";

struct AccurateRipLookup {
  enum class State { Found, NotInDatabase, NotVerified } state = State::NotVerified;
  AccurateRipResponse response;  // Found: every pressing of the disc
  std::string reason;            // NotVerified: why, e.g. "offline: ...", "timed out ...", "malformed answer: ..."
};

// The database's limits, the ones docs/accuraterip.md lists: 5 s to connect, 15 s for the whole
// answer, 5 s with nothing received, and kMaxAccurateRipResponseBytes of answer, and "pelorin"
// as the User-Agent.
HttpOptions AccurateRipHttpOptions();

// The base address is PELORIN_ACCURATERIP_URL when set (a mirror, or a test's own server), else
// the database's. A limit the options leave at zero is the database's own; the answer is read up
// to kMaxAccurateRipResponseBytes, or options.maxBytes when that is smaller. Only a 404 says the
// disc is unknown; an answer that cannot be read in full, for this disc, leaves it unverified.
AccurateRipLookup LookUpAccurateRip(const AccurateRipDiscId& id, const HttpOptions& options = {});

// A disc asked for as a rip and a verify ask it: nothing is sent when `offlineWords` is given (the
// option the user said it with) or the disc has no audio. `id` gets the disc's database path and
// `words` the outcome as the records give it: "found", "not in the database", "not verified: REASON".
AccurateRipLookup AskAccurateRip(const DiscLayout& disc, const std::optional<std::string>& offlineWords,
                                 const std::string& version, std::string& id, std::string& words);

}  // namespace pelorin::ripper
