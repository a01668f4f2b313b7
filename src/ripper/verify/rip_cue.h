// A cue sheet as a verify reads it: the audio files in order and where each track's INDEX 01
// lies in them. Only what places the audio is kept; titles, flags and codes are passed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ripper/result.h"

namespace pelorin::ripper {

struct CueTrack {
  int number = 0;
  std::size_t file = 0;        // of CueSheetFiles::files
  std::int32_t index1 = 0;     // the frame of INDEX 01 in that file
  std::int32_t pregap = 0;     // PREGAP: frames of the disc before it that no file holds
  bool audio = true;
};

struct CueSheetFiles {
  std::vector<std::string> files;  // as the sheet names them
  std::vector<CueTrack> tracks;    // in the sheet's order, numbers rising
};

// Fails, with the line, on what the sheet cannot mean: a track before any FILE, INDEX 01 missing
// or given twice, numbers that do not rise, a time that is no MM:SS:FF.
Result<CueSheetFiles> ParseCueSheet(std::string_view text);

}  // namespace pelorin::ripper
