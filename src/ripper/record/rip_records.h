// The rip's record beside its files, once the files stand where they will stay: the cue sheet of
// the files in place, the playlist, the sealed log and, unless the request says not, the page
// that draws the rip (rip_picture.h), each whole or not at all.
#pragma once

#include <string>

#include "ripper/disc/disc_layout.h"
#include "ripper/disc/disc_pregaps.h"
#include "ripper/record/rip_log.h"
#include "ripper/record/rip_summary.h"
#include "ripper/result.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

// Fails with why some record is missing, having written the others. Fills the summary's cue sheet,
// log and picture paths with the files written; the log's header is dated here.
Result<Done> WriteRecords(const RipPlan& plan, const DiscLayout& disc, const RipRequest& request,
                         const DiscPregaps& pregaps, RipLogHeader header, RipSummary& summary);

// The cue sheet and the playlist alone, of the summary's files in `format`: for each further format
// of a rip that writes several, in that format's folder. Fills the summary's cue sheet path.
Result<Done> WriteSheets(const RipPlan& plan, AudioFormat format, const RipRequest& request,
                         const DiscPregaps& pregaps, RipSummary& summary);

}  // namespace pelorin::ripper
