#include "ripper/accuraterip/accurate_rip_lookup.h"

namespace pelorin::ripper {
namespace {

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
  const auto body = LookupBody(HttpGet(BaseUrl() + "/" + id.Path(), CappedFrom(options, AccurateRipHttpOptions())));
  if (!body.Ok()) return NotVerified(body.Error());
  if (!*body) {
    AccurateRipLookup lookup;
    lookup.state = AccurateRipLookup::State::NotInDatabase;
    return lookup;
  }
  auto response = ParseAccurateRipResponse(**body, id);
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
