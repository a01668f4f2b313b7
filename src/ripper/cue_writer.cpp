#include "ripper/cue_writer.h"

#include <cstdio>

namespace pelorin::ripper {
namespace {

// Players take FLAC under WAVE; MP3 has its own file type.
const char* FileType(AudioFormat format) { return format == AudioFormat::Mp3 ? "MP3" : "WAVE"; }

}  // namespace

std::string CueSheetText(const RipSummary& summary, AudioFormat format) {
  std::string text;
  if (!summary.setup.cddbId.empty()) text += "REM DISCID " + summary.setup.cddbId + "\n";
  if (!summary.setup.musicBrainzId.empty()) text += "REM MUSICBRAINZ_DISCID " + summary.setup.musicBrainzId + "\n";
  for (const FileResult& file : summary.files) {
    if (file.place.kind != FilePlace::Kind::Final) continue;
    char track[32];
    std::snprintf(track, sizeof track, "  TRACK %02d AUDIO\n", file.planned.number);
    // The name pattern admits no quote, so the name needs no escaping.
    text += "FILE \"" + file.planned.name + "\" " + FileType(format) + "\n";
    text += track;
    if (file.planned.copyPermitted && file.preEmphasis) {
      text += "    FLAGS DCP PRE\n";
    } else if (file.planned.copyPermitted) {
      text += "    FLAGS DCP\n";
    } else if (file.preEmphasis) {
      text += "    FLAGS PRE\n";
    }
    text += "    INDEX 01 00:00:00\n";
  }
  return text;
}

}  // namespace pelorin::ripper
