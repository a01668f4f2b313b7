#include "ripper/disc_lookup.h"

#include "control/pelorin_ctrl.h"
#include "ripper/accuraterip/accurate_rip_lookup.h"
#include "ripper/musicbrainz/musicbrainz_lookup.h"

namespace pelorin::ripper {

DiscLookup LookUpDisc(CPelorinCtrl& control, const DiscLayout& disc, bool offline, const std::string& offlineWords) {
  using State = DatabaseAnswer::State;
  DiscLookup lookup;
  lookup.facts = ReadDiscFacts(control, disc, false);
  lookup.accurateRipId = AccurateRipDiscIdOf(disc);
  const std::string version = control.GetVersion();
  const std::string notAsked = "not asked (" + offlineWords + ")";

  if (!lookup.accurateRipId) {
    lookup.accurateRip = {State::NotAsked, "the disc has no audio track"};
  } else if (offline) {
    lookup.accurateRip = {State::NotAsked, notAsked};
  } else {
    HttpOptions options;
    options.userAgent = "pelorin/" + version;
    AccurateRipLookup asked = LookUpAccurateRip(*lookup.accurateRipId, options);
    switch (asked.state) {
      case AccurateRipLookup::State::Found:
        lookup.accurateRip = {State::Found, {}};
        lookup.pressings = std::move(asked.response);
        break;
      case AccurateRipLookup::State::NotInDatabase: lookup.accurateRip = {State::NotFound, {}}; break;
      case AccurateRipLookup::State::NotVerified: lookup.accurateRip = {State::Unavailable, asked.reason}; break;
    }
  }

  if (!lookup.facts.musicBrainzId) {
    lookup.musicBrainz = {State::NotAsked, "the disc has no MusicBrainz identifier"};
  } else if (offline) {
    lookup.musicBrainz = {State::NotAsked, notAsked};
  } else {
    MusicBrainzClient client(version);
    MusicBrainzLookup asked = client.LookUpDisc(*lookup.facts.musicBrainzId);
    switch (asked.state) {
      case MusicBrainzLookup::State::Found:
        lookup.musicBrainz = {State::Found, {}};
        lookup.releases = std::move(asked.releases);
        break;
      case MusicBrainzLookup::State::NotFound: lookup.musicBrainz = {State::NotFound, {}}; break;
      case MusicBrainzLookup::State::Unavailable: lookup.musicBrainz = {State::Unavailable, asked.reason}; break;
    }
  }
  return lookup;
}

}  // namespace pelorin::ripper
