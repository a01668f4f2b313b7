// What names and tags a rip's files: the MusicBrainz release chosen for the disc, looked up
// before the disc is read, since the files' names depend on it; the disc's own CD-Text when the
// service is not asked, cannot be reached or does not know the disc.
#pragma once

#include <optional>
#include <string>

#include "ripper/choice_words.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_tags.h"
#include "ripper/result.h"

namespace pelorin::ripper {

struct TagsOutcome {
  DiscTags tags;
  std::string status;   // what MusicBrainz said, or why it was not asked: "not asked (offline)"
  std::string notice;   // the other releases, when several hold the disc
};

// Fails only for a release asked for that names none of the disc's releases. cdText has no
// source when the disc has no CD-Text. With `offline` nothing is asked; the status and the
// reasons quote the caller's words.
Result<TagsOutcome> LookUpDiscTags(const DiscLayout& disc, const DiscTags& cdText, bool offline,
                                   const std::optional<std::string>& release, const std::string& version,
                                   const ChoiceWords& words);

}  // namespace pelorin::ripper
