#include "ripper/musicbrainz/musicbrainz_lookup.h"

#include <algorithm>
#include <string_view>
#include <thread>

namespace pelorin::ripper {
namespace {

constexpr long kHttpUnavailable = 503;
constexpr std::chrono::seconds kBetweenRequests{1};

std::string BaseUrl() { return ServiceBaseUrl(kMusicBrainzBaseUrlVariable, kMusicBrainzDefaultBaseUrl); }

// Disc ids are 28 characters of base64 with '.', '_' and '-': nothing that needs escaping in a
// path, and nothing else is sent.
bool LooksLikeDiscId(const std::string& id) {
  return id.size() == 28 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
         });
}

MusicBrainzLookup Unavailable(std::string reason) {
  MusicBrainzLookup lookup;
  lookup.reason = std::move(reason);
  return lookup;
}

}  // namespace

std::string MusicBrainzUserAgent(const std::string& version) {
  const std::string_view contact = PELORIN_CONTACT;
  return "pelorin/" + version + " ( " + (contact.empty() ? std::string("CD ripper") : std::string(contact)) + " )";
}

HttpOptions MusicBrainzHttpOptions() {
  using namespace std::chrono_literals;
  return {.connectTimeout = 5s, .totalTimeout = 15s, .stallTimeout = 5s, .maxBytes = kMaxMusicBrainzResponseBytes,
          .userAgent = {}};
}

MusicBrainzClient::MusicBrainzClient(std::string version, HttpOptions options)
    : options_(CappedFrom(std::move(options), MusicBrainzHttpOptions())) {
  // The service asks each program to name itself, its version and a way to reach whoever runs
  // it; a build says where with PELORIN_CONTACT, since no address is right for every copy.
  options_.userAgent = MusicBrainzUserAgent(version);
}

void MusicBrainzClient::Pace() {
  if (asked_) std::this_thread::sleep_until(lastRequest_ + kBetweenRequests);
  asked_ = true;
  lastRequest_ = std::chrono::steady_clock::now();
}

MusicBrainzLookup MusicBrainzClient::LookUpDisc(const std::string& discId) {
  if (!LooksLikeDiscId(discId)) return Unavailable("'" + discId + "' is not a disc id");
  const std::string url = BaseUrl() + "/ws/2/discid/" + discId + "?inc=recordings+artist-credits+release-groups&cdstubs=no&fmt=json";
  Result<HttpAnswer> answer = Result<HttpAnswer>::Fail("not asked");
  for (int attempt = 0; attempt < 2; ++attempt) {
    Pace();
    answer = HttpGet(url, options_);
    if (!answer.Ok() || answer->status != kHttpUnavailable) break;
  }
  const auto body = LookupBody(std::move(answer), "the service answered HTTP ");
  if (!body.Ok()) return Unavailable(body.Error());
  if (!*body) {
    MusicBrainzLookup lookup;
    lookup.state = MusicBrainzLookup::State::NotFound;
    return lookup;
  }
  auto releases = ParseMusicBrainzDiscAnswer(**body, discId);
  if (!releases.Ok()) return Unavailable("malformed answer: " + releases.Error());
  MusicBrainzLookup lookup;
  lookup.state = releases->empty() ? MusicBrainzLookup::State::NotFound : MusicBrainzLookup::State::Found;
  lookup.releases = std::move(*releases);
  return lookup;
}

}  // namespace pelorin::ripper
