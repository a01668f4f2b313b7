// The cue sheet written beside a rip once it is over: the disc's identifiers as remarks, its
// catalogue number and texts, then one FILE for each file this rip put under its final name,
// holding its track from 00:00:00 with the track's texts, flags and ISRC. A track's pregap lies
// at the end of the file before it, where the table of contents puts it, and is marked there
// with INDEX 00; a pregap no file holds is given as PREGAP, its length. A track's INDEX 02 and
// later follow its INDEX 01 in its own file. A hidden track's file
// opens the first track at its INDEX 00, and is left out when that track's file does not follow
// it, since a sheet has no track before the first. A file left under its
// marked name is not listed, nor is an older file that kept the name: the sheet names only what
// this rip vouches for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "ripper/disc/disc_tags.h"
#include "ripper/output/audio_format.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

struct CueDetails {
  const DiscTags* tags = nullptr;              // texts, catalogue number, ISRCs
  std::map<int, std::int32_t> pregapStarts{};  // by track: the first frame of its index 0
  std::map<int, std::map<int, std::int32_t>> indexStarts{};  // by track: INDEX 02 and later, by number
  std::filesystem::path folder{};              // the sheet's: FILE names each file from there
};

// The identifiers come from the summary's setup; an empty one gives no remark.
std::string CueSheetText(const RipSummary& summary, AudioFormat format, const CueDetails& details = {});

}  // namespace pelorin::ripper
