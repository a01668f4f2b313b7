// One HTTP GET, for the ripper's few look-ups on the network: the answer, or why there is none
// in words fit to show the user.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ripper/result.h"

namespace pelorin::ripper {

// Every limit is the caller's, stated where its service is asked: a default of the client's own
// would quietly win over what the service's documentation promises. HttpGet refuses a limit left
// at zero, so one forgotten shows at once; a service's look-up fills those from its own.
struct HttpOptions {
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds totalTimeout{0};
  // A transfer that receives nothing for this long has stalled and ends, checked about once a
  // second; connecting has its own limit.
  std::chrono::milliseconds stallTimeout{0};
  // A body that grows past this is cut off at once and the whole answer refused.
  std::size_t maxBytes = 0;
  std::string userAgent;  // empty: no User-Agent header
};

// `given` with each limit it leaves at zero, and an empty User-Agent, taken from `service`.
HttpOptions FilledFrom(HttpOptions given, const HttpOptions& service);
// The same, and a body no larger than the service's own limit, whatever `given` allows: the
// service's answers are read whole, and a larger one is none of its.
HttpOptions CappedFrom(HttpOptions given, const HttpOptions& service);

inline constexpr long kHttpOk = 200;
inline constexpr long kHttpNotFound = 404;

// Any status the server answered with; what a status means is the caller's to say.
struct HttpAnswer {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// A service's base address: the environment variable's value when it is set and not empty (a
// mirror, or a test's own server), else the service's own; without a '/' at its end, so that a
// path can follow.
std::string ServiceBaseUrl(const char* variable, const char* fallback);

// What a database's look-up makes of its one answer: the body of a 200; none for a 404, the
// service's word that it holds nothing for what was asked; or why there is no answer: the
// transfer's own words, or `statusWords` and the number for any other status.
Result<std::optional<std::vector<std::uint8_t>>> LookupBody(Result<HttpAnswer> answer,
                                                            std::string_view statusWords = "HTTP ");

// http and https only, redirects included, and at most three of them. No retry: the caller
// decides whether a second try is worth the user's time. Safe to call from several threads.
Result<HttpAnswer> HttpGet(const std::string& url, const HttpOptions& options);

}  // namespace pelorin::ripper
