#include "ripper/record/playlist.h"

#include <cstdio>

#include "cd/frame_sizes.h"

namespace pelorin::ripper {
namespace {

// A line break in a title would end the entry early and turn the rest into a file name.
std::string OneLine(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return out;
}

}  // namespace

std::string PlaylistText(const RipSummary& summary, const DiscTags& tags, const std::filesystem::path& folder) {
  std::string text = "#EXTM3U\n";
  for (const FileResult& file : summary.files) {
    if (file.place.kind != FilePlace::Kind::Final) continue;
    const NameFields fields = file.planned.OfATrack() ? tags.FieldsFor(file.planned.number) : NameFields{.track = 1};
    const std::string artist = fields.artist.empty() ? "Unknown Artist" : fields.artist;
    char number[8];
    std::snprintf(number, sizeof number, "%02d", file.planned.number);
    const std::string title = fields.title.empty() ? "Track " + std::string(number) : fields.title;
    // Whole seconds, as players show them, to the nearest.
    const std::uint32_t seconds = (file.planned.Frames() + kFramesPerSecond / 2) / kFramesPerSecond;
    text += "#EXTINF:" + std::to_string(seconds) + "," + OneLine(artist) + " - " + OneLine(title) + "\n";
    // From the playlist, so the path finds it wherever the folder is moved.
    text += NameFrom(folder, file.planned) + "\n";
  }
  return text;
}

}  // namespace pelorin::ripper
