#include "ripper/accuraterip/accurate_rip_lookup.h"

#include <algorithm>

namespace pelorin::ripper {
namespace {

constexpr long kHttpOk = 200;
constexpr long kHttpNotFound = 404;

std::string BaseUrl() { return ServiceBaseUrl(kAccurateRipBaseUrlVariable, kAccurateRipDefaultBaseUrl); }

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

AccurateRipLookup AskAccurateRip(const DiscLayout& disc, const std::optional<std::string>& offlineWords,
                                 const std::string& version, std::string& id, std::string& words) {
  using State = AccurateRipLookup::State;
  AccurateRipLookup lookup;
  const auto discId = AccurateRipDiscIdOf(disc);
  if (!discId) {
    lookup.reason = "the disc has no audio track";
  } else {
    id = discId->Path();
    if (offlineWords) {
      lookup.reason = "offline (" + *offlineWords + ")";
    } else {
      HttpOptions options;
      options.userAgent = "pelorin/" + version;
      lookup = LookUpAccurateRip(*discId, options);
    }
  }
  words = lookup.state == State::Found           ? "found"
          : lookup.state == State::NotInDatabase ? "not in the database"
                                                 : "not verified: " + lookup.reason;
  return lookup;
}

}  // namespace pelorin::ripper
