// Why a file of a rip is not delivered, in the few words the summary, the JSON and the log share.
#pragma once

#include <string>

#include "ripper/record/rip_summary.h"

namespace pelorin::ripper {

// A status name ("FileAborted", "Cancelled"), "N unreadable block(s)", "N uncorrected jitter",
// "not reached", "short" (frames missing), "N unresolved frame(s)" (every frame there, some that
// no re-read settled), or why a complete file is not under its final name; empty for a file that
// is complete and in place.
std::string FileProblem(const FileResult& file);

}  // namespace pelorin::ripper
