// Readers for the values of the command line's options. Each refuses what it cannot use with a
// reason that names the option, so that the usage error says what to change.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/parsed.h"
#include "engine/extraction_types.h"

namespace pelorin::cli {

enum class AudioFormat { Wav, Flac, Mp3 };

struct FrameRange {
  std::int32_t start = 0;
  std::int32_t end = 0;  // the first frame not extracted
};

// "1,3-5": track numbers 1 to 99 in the order given; ranges ascend; no number twice, because
// two files of one name would overwrite each other.
Parsed<std::vector<int>> ParseTrackList(std::string_view text);

// "START:END" in frames, 0 <= START < END.
Parsed<FrameRange> ParseFrameRange(std::string_view text);

// A decimal integer within [min, max]; `option` names it in the reason.
Parsed<std::int32_t> ParseBoundedInteger(std::string_view option, std::string_view text, std::int32_t min,
                                         std::int32_t max);

// none, onerror, always, in any case.
Parsed<eJitterMode> ParseJitterMode(std::string_view text);

// wav, flac, mp3, in any case.
Parsed<AudioFormat> ParseAudioFormat(std::string_view text);

// "D" or "d:" -> 'D'.
Parsed<char> ParseDriveLetter(std::string_view text);

}  // namespace pelorin::cli
