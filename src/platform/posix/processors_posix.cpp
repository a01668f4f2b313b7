// POSIX body of the processors seam: the process's affinity mask, else the processors online.
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

namespace pelorin::platform {

unsigned ProcessorsForThisProcess() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1U;
}

}  // namespace pelorin::platform
