// The end of a rip as the tool shows it: a table for people and JSON for programs.
#pragma once

#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "ripper/accuraterip/accurate_rip_verdict.h"
#include "ripper/accuraterip/other_pressings.h"
#include "ripper/disc/disc_layout.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::cli {

std::string SummaryText(const ripper::RipSummary& summary);
// The database's word on a track, short enough for a column: "accurate v2 (12/15)", "not accurate",
// "not in database", "not verified".
std::string VerdictColumn(const ripper::AccurateRipVerdict& verdict);
// {"verdict":...,"version":...,"confidence":...,"total_confidence":...,"text":...,"other_pressings":[...]}:
// what a rip's summary and a verify say of each track.
void AccurateRipJson(JsonWriter& json, const ripper::AccurateRipVerdict& verdict,
                     const std::vector<ripper::OtherPressing>& otherPressings);
// {"id":...,"lookup":...,"verdict":...,"confidence":...,"total_confidence":...,"shift":...,"repaired":[...],
// "repaired_samples":...,"text":...}: the CUETools database's word on the disc, in a rip's summary and a verify.
void CtdbJson(JsonWriter& json, const ripper::CtdbResult& ctdb);
// {"summary":{"complete":...,"cue_sheet":...,"log":...,"setup":{...},"disc":{...},"files":[...]}}
// on one line: the facts of the rip log. `disc` gives the table of contents; without it the
// disc's tracks are an empty list.
std::string SummaryJson(const ripper::RipSummary& summary, const ripper::DiscLayout* disc = nullptr);

}  // namespace pelorin::cli
