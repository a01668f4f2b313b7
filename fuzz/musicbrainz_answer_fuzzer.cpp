// The MusicBrainz service's answer as any server might send it, and the file names it leads to.
// The input's first line is a --name pattern; the rest is the answer's body.
//
// Whatever the answer says, every name the pattern makes of it is one file inside the folder:
// no separator, no "..", no hidden name, no control character, no quote for the cue sheet, at
// most 255 bytes; and what the tool prints of a release drives no terminal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "ripper/musicbrainz/musicbrainz_release.h"
#include "ripper/musicbrainz/release_choice.h"
#include "ripper/output/name_pattern.h"
#include "ripper/output/safe_name.h"

namespace {

constexpr std::string_view kDisc = "Ou4tNFIkGilSz7nhSuwyoJUztP0-";

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

void CheckName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.' || name == ".." ||
      name.find_first_of("/\\\"") != std::string_view::npos || HasControl(name)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line = input.find('\n');
  const std::string_view patternText = line == std::string_view::npos ? input : input.substr(0, line);
  const std::string_view body = line == std::string_view::npos ? std::string_view() : input.substr(line + 1);

  const std::string safe = pelorin::ripper::SafeNamePart(input);
  CheckName(safe);
  if (safe.size() > pelorin::ripper::kMaxNamePartBytes) std::abort();

  const auto releases = pelorin::ripper::ParseMusicBrainzDiscAnswer(
      std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), kDisc);
  if (!releases.Ok()) {
    if (releases.Error().empty()) std::abort();
    return 0;
  }
  const auto pattern = pelorin::ripper::NamePattern::Parse(patternText);
  pelorin::ripper::DiscLayout disc;
  for (int number = 1; number <= 12; ++number) disc.tracks.push_back({number, (number - 1) * 100, 100, true, false});
  disc.leadOut = 1200;
  for (const auto& release : *releases) {
    if (HasControl(pelorin::ripper::DescribeRelease(release))) std::abort();
    const pelorin::ripper::DiscTags tags = release.TagsFor(disc, kDisc);
    for (const auto& track : disc.tracks) {
      const auto fields = tags.FieldsFor(track.number);
      CheckName(pelorin::ripper::NamePattern().FileName(fields, ".wav"));
      if (!pattern.Ok()) continue;
      // A pattern's '/' makes folders: each of them is held to what a file's name is.
      const std::string path = pattern->FileName(fields, ".flac");
      for (std::size_t from = 0, slash = 0; slash != std::string::npos; from = slash + 1) {
        slash = path.find('/', from);
        CheckName(std::string_view(path).substr(from, slash == std::string::npos ? std::string::npos : slash - from));
      }
    }
  }
  const auto choice = pelorin::ripper::ChooseRelease(*releases, std::nullopt);
  if (choice.Ok() && HasControl(std::string_view(choice->notice).substr(0, choice->notice.find('\n')))) std::abort();
  return 0;
}
