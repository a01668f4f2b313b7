#include "ripper/musicbrainz/disc_tags_lookup.h"

#include "ripper/musicbrainz/musicbrainz_disc_id.h"
#include "ripper/musicbrainz/musicbrainz_lookup.h"
#include "ripper/musicbrainz/release_choice.h"

namespace pelorin::ripper {
namespace {

// What the disc says of itself is better than nothing when the database says nothing. False,
// with nothing changed, for a disc without CD-Text.
bool NameFromCdText(TagsOutcome& out, const DiscTags& cdText) {
  if (cdText.source.empty()) return false;
  const std::string discId = out.tags.musicBrainzDiscId;
  out.tags = cdText;
  out.tags.musicBrainzDiscId = discId;
  out.status += "; the files are named from the disc's CD-Text";
  return true;
}

}  // namespace

Result<TagsOutcome> LookUpDiscTags(const DiscLayout& disc, const DiscTags& cdText, bool offline,
                                   const std::optional<std::string>& release, const std::string& version,
                                   const ChoiceWords& words) {
  using State = MusicBrainzLookup::State;
  TagsOutcome out;
  const auto toc = MusicBrainzTocOf(disc);
  if (!toc) {
    out.status = "not asked: the disc has no audio tracks it could know";
    return out;
  }
  const std::string discId = MusicBrainzDiscId(*toc);
  out.tags.musicBrainzDiscId = discId;
  if (offline) {
    if (release) {
      return Result<TagsOutcome>::Fail(RequestField::Release,
                                       "release needs MusicBrainz, which " + words.offline + " does not ask");
    }
    out.status = "not asked (" + words.offline + ")";
    NameFromCdText(out, cdText);
    return out;
  }
  MusicBrainzClient client(version);
  const MusicBrainzLookup lookup = client.LookUpDisc(discId);
  if (lookup.state == State::Unavailable) {
    // An unreachable service stops no rip, not even one that named its release: the release
    // cannot be checked, so the files are named as any rip without the service names them.
    out.status = "not available (" + lookup.reason + ")";
    if (release) out.status += "; release " + *release + " could not be used";
    if (!NameFromCdText(out, cdText)) out.status += "; the files are named without it";
    return out;
  }
  const auto choice = ChooseRelease(lookup.releases, release, words);
  if (!choice.Ok()) {
    if (release) return Result<TagsOutcome>::FailAs(choice);
    out.status = "the disc " + discId + " is not in the database";
    NameFromCdText(out, cdText);
    return out;
  }
  const MusicBrainzRelease& chosen = lookup.releases[choice->index];
  out.tags = chosen.TagsFor(disc, discId);
  out.status = DescribeRelease(chosen);
  out.notice = choice->notice;
  return out;
}

}  // namespace pelorin::ripper
