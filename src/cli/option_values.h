// Readers for the values of the command line's options. Each refuses what it cannot use with a
// reason that names the option, so that the usage error says what to change.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/extraction_types.h"
#include "ripper/output/audio_format.h"
#include "ripper/result.h"
#include "ripper/rip_plan.h"

namespace pelorin::cli {

// "1,3-5": track numbers 1 to 99 in the order given; ranges ascend; no number twice, because
// two files of one name would overwrite each other. "3-" is 3 then ripper::kToTheLastTrack.
ripper::Result<std::vector<int>> ParseTrackList(std::string_view text);

// "START:END" in frames, 0 <= START < END.
ripper::Result<ripper::FrameRange> ParseFrameRange(std::string_view text);

// A decimal integer within [min, max]; `option` names it in the reason.
ripper::Result<std::int32_t> ParseBoundedInteger(std::string_view option, std::string_view text, std::int32_t min,
                                                 std::int32_t max);

// none, onerror, always, in any case.
ripper::Result<eJitterMode> ParseJitterMode(std::string_view text);

// wav, flac, mp3, in any case.
ripper::Result<ripper::AudioFormat> ParseAudioFormat(std::string_view text);

// What a rip writes: "flac,mp3", each format once. The reads go into the first lossless format
// of the list (the first, when all are lossy); the others are made from its settled files.
struct AudioFormats {
  ripper::AudioFormat read = ripper::AudioFormat::Wav;
  std::vector<ripper::AudioFormat> also;
};
ripper::Result<AudioFormats> ParseAudioFormats(std::string_view text);

// "D" or "d:" -> 'D'.
ripper::Result<char> ParseDriveLetter(std::string_view text);

}  // namespace pelorin::cli
