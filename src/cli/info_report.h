// `pelorin info`: what the disc is known by and what the databases know of it, as text and as
// JSON.
#pragma once

#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc_lookup.h"

namespace pelorin::cli {

struct InfoReport {
  char drive = 0;
  ripper::DiscLayout disc;
  ripper::DiscLookup lookup;
};

std::string InfoText(const InfoReport& report);
// Keys: drive, cddb_id, musicbrainz_id, accuraterip_id (path, id1, id2, cddb; null without audio),
// cd_text (title, performer, tracks[] of number, title, performer; null without CD-Text),
// musicbrainz and accuraterip, each with state (found, not_found, unavailable, not_asked) and
// reason; musicbrainz.releases[] with id, title, artist, date, country, barcode, disc, discs;
// accuraterip.pressings and tracks[] with number, submissions and confidences (each pressing's
// entry for the track, in the answer's order).
std::string InfoJson(const InfoReport& report);

}  // namespace pelorin::cli
