// The further formats of a rip that asked for several: each track's settled file, mended where
// the passes mended it, encoded again into each of them once the passes are over, so that one
// read gives every format and a lossy file holds the audio the lossless one was proved to hold.
// Every file is made new under a temporary name and takes its final name only once written,
// tagged and flushed, as the rip's own files do (file_commit.h).
#pragma once

#include <vector>

#include "ripper/output/audio_format.h"
#include "ripper/output/file_tags.h"
#include "ripper/record/rip_summary.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

struct OtherFormatPlan {
  AudioFormat format = AudioFormat::Wav;
  RipPlan plan;  // the rip's files, each in the format's folder with the format's extension
};

// For each further format, the rip's files in its folder: "flac/01.flac" becomes "mp3/01.mp3",
// and so do its cue sheet and playlist. The rip's files and sheets must lie in the folder of
// `primary` (InFormatFolder).
std::vector<OtherFormatPlan> PlanOtherFormats(const RipPlan& plan, AudioFormat primary,
                                              const std::vector<AudioFormat>& formats);

// Puts the plan's cue sheet and playlist into the folder of `format`, where its files are: each
// format's sheets name that format's files. The log and the picture stay where they were, one
// for the rip.
void SheetsInFormatFolder(RipPlan& plan, AudioFormat format);

// Writes every delivered file of the summary into each further format, tagged from `tags` and
// with the verdicts the passes gave it, and fills each file's otherFormats. Returns, for each
// further format, the summary's files as that format's files stand, for its sheets.
std::vector<RipSummary> WriteOtherFormats(std::vector<OtherFormatPlan> others, const DiscTags& tags,
                                          const TagStyle& style, RipSummary& summary);

}  // namespace pelorin::ripper
