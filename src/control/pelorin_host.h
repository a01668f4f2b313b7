// The host as this tree's own programs reach it (the ripper, the tool, the suites): the public
// PelorinHost (pelorin/host.h) with the control behind it as what it is, for what a C++ host of
// the installed library is not given: the open drive, the retry speeds, late-bound calls.
#pragma once

#include "automation/dispatchable.h"
#include "control/pelorin_ctrl.h"
#include "pelorin/host.h"

namespace pelorin {

// Every host's control is a CPelorinCtrl: Create makes nothing else.
inline CPelorinCtrl& ControlOf(PelorinHost& host) { return static_cast<CPelorinCtrl&>(host.Control()); }
// The same object for late-bound calls by name.
inline automation::Dispatchable& DispatchOf(PelorinHost& host) { return ControlOf(host); }

}  // namespace pelorin
