#include "ripper/cue_writer.h"

#include <cstdio>

namespace pelorin::ripper {
namespace {

// Players take FLAC under WAVE; MP3 has its own file type.
const char* FileType(AudioFormat format) { return format == AudioFormat::Mp3 ? "MP3" : "WAVE"; }

}  // namespace

std::string WriteCueSheet(const RipPlan& plan, AudioFormat format, const CueDiscInfo& disc) {
  std::string text;
  if (!disc.cddbId.empty()) text += "REM DISCID " + disc.cddbId + "\n";
  if (!disc.musicBrainzId.empty()) text += "REM MUSICBRAINZ_DISCID " + disc.musicBrainzId + "\n";
  for (const PlannedFile& file : plan.files) {
    char track[32];
    std::snprintf(track, sizeof track, "  TRACK %02d AUDIO\n", file.number);
    // The name pattern admits no quote, so the name needs no escaping.
    text += "FILE \"" + file.name + "\" " + FileType(format) + "\n";
    text += track;
    if (file.copyPermitted) text += "    FLAGS DCP\n";
    text += "    INDEX 01 00:00:00\n";
  }
  return text;
}

}  // namespace pelorin::ripper
