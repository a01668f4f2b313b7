// `pelorin toc`: the disc's tracks, lead-out and identifiers, as text and as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ripper/disc_layout.h"

namespace pelorin::cli {

struct TocReport {
  char drive = 0;
  ripper::DiscLayout disc;
  std::string cddbId;
  std::optional<std::string> musicBrainzId;  // nothing for a disc without audio
  // "MM:SS:FF" texts as the control formats them: each track's length, and the lead-out.
  std::vector<std::string> lengthMsf;
  std::string leadOutMsf;
};

std::string TocText(const TocReport& report);
// Keys: drive, first_track, last_track, leadout, cddb_id, musicbrainz_id, tracks[] with
// number, start, length, msf, audio, copy_permitted.
std::string TocJson(const TocReport& report);

}  // namespace pelorin::cli
