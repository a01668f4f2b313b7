// How many processors this process may run on: those its affinity allows (`taskset`, a
// container's share), not every one the machine has, so that work spread over threads never
// takes more than the process can run at once. Only the ripper asks, and only the native build
// has one, so there is a POSIX body alone.
#pragma once

namespace pelorin::platform {

// At least 1.
unsigned ProcessorsForThisProcess();

}  // namespace pelorin::platform
