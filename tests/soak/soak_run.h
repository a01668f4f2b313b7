// Carries out one planned run against a control on a virtual drive and judges it.
#pragma once

#include "run_checks.h"
#include "soak_plan.h"

namespace pelorin::soak {

RunVerdict ExecuteRun(const RunPlan& plan);

}  // namespace pelorin::soak
