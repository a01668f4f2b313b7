// One HTTP GET, for the ripper's few look-ups on the network: the answer, or why there is none
// in words fit to show the user.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ripper/result.h"

namespace pelorin::ripper {

struct HttpOptions {
  std::chrono::milliseconds connectTimeout{5000}, totalTimeout{15000};
  // A body that grows past this is cut off at once and the whole answer refused.
  std::size_t maxBytes = 1024 * 1024;
  std::string userAgent;  // empty: no User-Agent header
};

// Any status the server answered with; what a status means is the caller's to say.
struct HttpAnswer {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// http and https only, redirects included, and at most three of them. No retry: the caller
// decides whether a second try is worth the user's time. Safe to call from several threads.
Result<HttpAnswer> HttpGet(const std::string& url, const HttpOptions& options);

}  // namespace pelorin::ripper
