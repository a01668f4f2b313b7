// `pelorin toc`: the disc's tracks, lead-out and identifiers, and what the disc says of itself
// beyond its table of contents (pregaps, flags, codes, CD-Text), as text and as JSON.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_pregaps.h"
#include "ripper/disc/disc_tags.h"

namespace pelorin::cli {

struct TocReport {
  char drive = 0;
  ripper::DiscLayout disc;
  std::string cddbId;
  std::optional<std::string> musicBrainzId;  // nothing for a disc without audio
  // "MM:SS:FF" texts as the control formats them: each track's length, and the lead-out.
  std::vector<std::string> lengthMsf;
  std::string leadOutMsf;
  bool scanned = false;                      // toc --scan: the sub-channel was read for the next two
  ripper::DiscPregaps pregaps;               // the Q sub-channel's pregaps, catalogue number and ISRCs
  std::map<int, std::string> pregapMsf;      // by track: its pregap's length, as the control formats it
  // By track and index: how far into the track its INDEX 02 and later begin, as the control formats it.
  std::map<int, std::map<int, std::string>> indexMsf;
  ripper::DiscTags cdText;                   // no source when the disc has no CD-Text
};

std::string TocText(const TocReport& report);
// Keys: drive, first_track, last_track, leadout, cddb_id, musicbrainz_id, catalog, hidden_track
// (frames, msf), pregaps_unknown, unseen[] (what damage hid, in words), cd_text (title,
// performer), tracks[] with number, start, length, msf, audio, copy_permitted, pre_emphasis,
// four_channels, pregap (start, length, msf), indexes[] (number, start, msf: INDEX 02 and later),
// isrc, cd_text (title, performer). What the disc does not say is null.
std::string TocJson(const TocReport& report);

}  // namespace pelorin::cli
