#include "ripper/accuraterip/accurate_rip_lookup.h"

#include <algorithm>
#include <cstdlib>

namespace pelorin::ripper {
namespace {

constexpr long kHttpOk = 200;
constexpr long kHttpNotFound = 404;

std::string BaseUrl() {
  const char* configured = std::getenv(kAccurateRipBaseUrlVariable);
  std::string base = configured != nullptr && configured[0] != '\0' ? configured : kAccurateRipDefaultBaseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

AccurateRipLookup NotVerified(std::string reason) {
  AccurateRipLookup lookup;
  lookup.state = AccurateRipLookup::State::NotVerified;
  lookup.reason = std::move(reason);
  return lookup;
}

}  // namespace

HttpOptions AccurateRipHttpOptions() {
  using namespace std::chrono_literals;
  return {.connectTimeout = 5s, .totalTimeout = 15s, .stallTimeout = 5s, .maxBytes = kMaxAccurateRipResponseBytes,
          .userAgent = "pelorin"};
}

AccurateRipLookup LookUpAccurateRip(const AccurateRipDiscId& id, const HttpOptions& options) {
  HttpOptions capped = FilledFrom(options, AccurateRipHttpOptions());
  capped.maxBytes = std::min(capped.maxBytes, kMaxAccurateRipResponseBytes);
  const auto answer = HttpGet(BaseUrl() + "/" + id.Path(), capped);
  if (!answer.Ok()) return NotVerified(answer.Error());
  if (answer->status == kHttpNotFound) {
    AccurateRipLookup lookup;
    lookup.state = AccurateRipLookup::State::NotInDatabase;
    return lookup;
  }
  if (answer->status != kHttpOk) return NotVerified("HTTP " + std::to_string(answer->status));
  auto response = ParseAccurateRipResponse(answer->body, id);
  if (!response.Ok()) return NotVerified("malformed answer: " + response.Error());
  AccurateRipLookup lookup;
  lookup.state = AccurateRipLookup::State::Found;
  lookup.response = std::move(*response);
  return lookup;
}

}  // namespace pelorin::ripper
