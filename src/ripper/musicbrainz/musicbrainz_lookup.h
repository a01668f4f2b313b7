// Asks the MusicBrainz web service which releases hold a disc: JSON over HTTP, a User-Agent that
// says who asks, and at most one request a second from one client, as the service asks of its
// users.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ripper/musicbrainz/musicbrainz_release.h"
#include "ripper/net/http_get.h"

namespace pelorin::ripper {

inline constexpr const char* kMusicBrainzBaseUrlVariable = "PELORIN_MUSICBRAINZ_URL";
inline constexpr const char* kMusicBrainzDefaultBaseUrl = "https://musicbrainz.org";

struct MusicBrainzLookup {
  enum class State { Found, NotFound, Unavailable } state = State::Unavailable;
  std::vector<MusicBrainzRelease> releases;  // Found: at least one
  std::string reason;                        // Unavailable: why, in words for the user
};

// How the program names itself to the MetaBrainz services (this one, the Cover Art Archive):
// its name, `version`, and where whoever runs it can be reached.
std::string MusicBrainzUserAgent(const std::string& version);

// The service's limits, the ones docs/cli.md promises: 5 s to connect, 15 s for the whole answer,
// 5 s with nothing received, and kMaxMusicBrainzResponseBytes of answer.
HttpOptions MusicBrainzHttpOptions();

class MusicBrainzClient {
 public:
  // `version` goes into the User-Agent, which names the program. A limit the options leave at
  // zero is the service's own; a size limit above kMaxMusicBrainzResponseBytes is cut to it, since
  // the answer's reader takes no more.
  explicit MusicBrainzClient(std::string version, HttpOptions options = {});

  // The base address is PELORIN_MUSICBRAINZ_URL when set, else the service's. A 404, or an
  // answer without a release for the disc, is NotFound; a 503 (the service asks us to slow
  // down) is asked once more, a second later.
  MusicBrainzLookup LookUpDisc(const std::string& discId);

 private:
  // Waits until a second has passed since the last request this client sent.
  void Pace();

  HttpOptions options_;
  std::chrono::steady_clock::time_point lastRequest_{};
  bool asked_ = false;
};

}  // namespace pelorin::ripper
