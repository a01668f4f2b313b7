#include "cli/disc_tags_lookup.h"

#include "ripper/musicbrainz/musicbrainz_disc_id.h"
#include "ripper/musicbrainz/musicbrainz_lookup.h"
#include "ripper/musicbrainz/release_choice.h"

namespace pelorin::cli {
namespace {

// What the disc says of itself is better than nothing when the database says nothing. False,
// with nothing changed, for a disc without CD-Text.
bool NameFromCdText(TagsOutcome& out, const ripper::DiscTags& cdText) {
  if (cdText.source.empty()) return false;
  const std::string discId = out.tags.musicBrainzDiscId;
  out.tags = cdText;
  out.tags.musicBrainzDiscId = discId;
  out.status += "; the files are named from the disc's CD-Text";
  return true;
}

}  // namespace

ripper::Parsed<TagsOutcome> LookUpDiscTags(const ripper::DiscLayout& disc, const ripper::DiscTags& cdText,
                                           const CommandLine& line, const std::string& version) {
  using State = ripper::MusicBrainzLookup::State;
  TagsOutcome out;
  const auto toc = ripper::MusicBrainzTocOf(disc);
  if (!toc) {
    out.status = "not asked: the disc has no audio tracks it could know";
    return out;
  }
  const std::string discId = ripper::MusicBrainzDiscId(*toc);
  out.tags.musicBrainzDiscId = discId;
  if (line.offline) {
    if (line.release) return ripper::Parsed<TagsOutcome>::Fail("--release needs MusicBrainz, which --offline does not ask");
    out.status = "not asked (--offline)";
    NameFromCdText(out, cdText);
    return out;
  }
  ripper::MusicBrainzClient client(version);
  const ripper::MusicBrainzLookup lookup = client.LookUpDisc(discId);
  if (lookup.state == State::Unavailable) {
    if (line.release) {
      return ripper::Parsed<TagsOutcome>::Fail("--release: MusicBrainz could not be asked: " + lookup.reason);
    }
    out.status = "not available (" + lookup.reason + ")";
    if (!NameFromCdText(out, cdText)) out.status += "; the files are named without it";
    return out;
  }
  const auto choice = ripper::ChooseRelease(lookup.releases, line.release);
  if (!choice.Ok()) {
    if (line.release) return ripper::Parsed<TagsOutcome>::Fail(choice.Error());
    out.status = "the disc " + discId + " is not in the database";
    NameFromCdText(out, cdText);
    return out;
  }
  const ripper::MusicBrainzRelease& release = lookup.releases[choice->index];
  out.tags = release.TagsFor(disc, discId);
  out.status = ripper::DescribeRelease(release);
  out.notice = choice->notice;
  return out;
}

}  // namespace pelorin::cli
