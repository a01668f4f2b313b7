// The end of a rip as the tool shows it: a table for people and JSON for programs.
#pragma once

#include <string>

#include "ripper/rip_summary.h"

namespace pelorin::cli {

std::string SummaryText(const ripper::RipSummary& summary);
// {"summary":{"complete":...,"cue_sheet":...,"files":[...]}} on one line.
std::string SummaryJson(const ripper::RipSummary& summary);

}  // namespace pelorin::cli
