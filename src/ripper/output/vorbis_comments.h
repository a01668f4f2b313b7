// The Vorbis comments a FLAC file of a rip carries: what is known of its track and its disc, in
// the field names players and taggers read (TITLE, ARTIST, ALBUM, TRACKNUMBER, the
// MUSICBRAINZ_* ids ...). Fields not known are left out rather than written empty; a field of
// several values (the ids of a credit of several artists) comes once for each.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ripper/disc/disc_tags.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

using Comments = std::vector<std::pair<std::string, std::string>>;

Comments VorbisCommentsFor(const DiscTags& tags, const PlannedFile& file);

// A value as a comment may hold it: valid UTF-8 (each other byte read as Latin-1, as CD-Text's
// texts are), no control characters but line breaks.
std::string CommentText(std::string_view text);

}  // namespace pelorin::ripper
