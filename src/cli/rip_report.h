// The end of a rip as the tool shows it: a table for people and JSON for programs.
#pragma once

#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/record/rip_summary.h"

namespace pelorin::cli {

std::string SummaryText(const ripper::RipSummary& summary);
// {"summary":{"complete":...,"cue_sheet":...,"log":...,"setup":{...},"disc":{...},"files":[...]}}
// on one line: the facts of the rip log. `disc` gives the table of contents; without it the
// disc's tracks are an empty list.
std::string SummaryJson(const ripper::RipSummary& summary, const ripper::DiscLayout* disc = nullptr);

}  // namespace pelorin::cli
