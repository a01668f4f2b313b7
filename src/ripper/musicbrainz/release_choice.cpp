#include "ripper/musicbrainz/release_choice.h"

namespace pelorin::ripper {
namespace {

// The database's texts go to a terminal: a control character must not drive it.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

}  // namespace

std::string DescribeRelease(const MusicBrainzRelease& release) {
  std::string details;
  for (const std::string* part : {&release.date, &release.country}) {
    if (!part->empty()) details += *part + ", ";
  }
  return Printable(release.title) + " / " + Printable(release.artist) + " (" + Printable(details + release.id) + ")";
}

Result<ReleaseChoice> ChooseRelease(const std::vector<MusicBrainzRelease>& releases,
                                    const std::optional<std::string>& wanted, const ChoiceWords& words) {
  std::string all;
  for (const auto& release : releases) all += "\n  " + DescribeRelease(release);
  if (wanted) {
    for (std::size_t i = 0; i < releases.size(); ++i) {
      if (releases[i].id == *wanted) return ReleaseChoice{.index = i, .notice = {}};
    }
    return Result<ReleaseChoice>::Fail(
        RequestField::Release, "release " + Printable(*wanted) + ": no release of this disc has that id; " +
                            (releases.empty() ? std::string("MusicBrainz knows none") : "there are:" + all));
  }
  if (releases.empty()) return Result<ReleaseChoice>::Fail("MusicBrainz knows no release of this disc");
  ReleaseChoice choice;
  if (releases.size() > 1) {
    choice.notice = std::to_string(releases.size()) + " releases hold this disc; using the first, " +
                    DescribeRelease(releases.front()) + " (choose another with " + words.release + "):" + all;
  }
  return choice;
}

}  // namespace pelorin::ripper
