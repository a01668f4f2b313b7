// Which of the releases that hold a disc names and tags the rip: the one asked for by id, else
// the first the database lists, with a notice naming the others so the user can choose.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ripper/choice_words.h"
#include "ripper/musicbrainz/musicbrainz_release.h"
#include "ripper/result.h"

namespace pelorin::ripper {

struct ReleaseChoice {
  std::size_t index = 0;
  std::string notice;  // empty when there was nothing to choose between
};

// Fails when `wanted` is none of the releases, naming those there are.
Result<ReleaseChoice> ChooseRelease(const std::vector<MusicBrainzRelease>& releases,
                                    const std::optional<std::string>& wanted, const ChoiceWords& words = {});

// "Title / Artist (1999, GB, id)": one release as a person tells it from the others.
std::string DescribeRelease(const MusicBrainzRelease& release);

}  // namespace pelorin::ripper
