// The info command's door into the ripper: what the disc says of itself (disc_facts.h) and what
// the databases know of it, asked as a rip asks them but without reading any audio.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ripper/accuraterip/accurate_rip_disc_id.h"
#include "ripper/accuraterip/accurate_rip_response.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/disc_facts.h"
#include "ripper/musicbrainz/musicbrainz_release.h"

namespace pelorin {
class CPelorinCtrl;
}

namespace pelorin::ripper {

// What one database said of the disc.
struct DatabaseAnswer {
  enum class State { NotAsked, Found, NotFound, Unavailable } state = State::NotAsked;
  std::string reason;  // NotAsked and Unavailable: why, in words for the user
};

struct DiscLookup {
  DiscFacts facts;
  std::optional<AccurateRipDiscId> accurateRipId;   // nothing for a disc without audio
  DatabaseAnswer accurateRip;
  AccurateRipResponse pressings;                    // Found: every pressing's entries
  DatabaseAnswer musicBrainz;
  std::vector<MusicBrainzRelease> releases;         // Found: those that hold the disc, as listed
};

// The disc's identifiers and CD-Text from the open drive, then both databases; with `offline`
// neither is asked and no request is sent, the reasons quoting `offlineWords`.
DiscLookup LookUpDisc(CPelorinCtrl& control, const DiscLayout& disc, bool offline, const std::string& offlineWords);

}  // namespace pelorin::ripper
