// A planned rip run against the control: its files queued, extracted through the control into
// the rip's output, then each judged by its record and its checksums.
#pragma once

#include "control/pelorin_host.h"
#include "ripper/output/rip_output.h"
#include "ripper/result.h"
#include "ripper/record/rip_summary.h"
#include "ripper/rip_observer.h"
#include "ripper/rip_plan.h"

namespace pelorin::ripper {

// The control's tuning is the caller's to set beforehand. The run goes through the control's
// encoder interface, so it is over, and every event has been seen, when this returns. Fails,
// with a reason, when the extraction did not start.
Result<RipSummary> RunPlan(PelorinHost& host, const RipPlan& plan, const std::shared_ptr<RipOutput>& output,
                           RipObserver& observer);

}  // namespace pelorin::ripper
