// POSIX body of the version query: there is no Windows version to report, so both attempts fail.
#include "platform/os_version.h"

namespace pelorin::platform {

OsVersionAnswer QueryOsVersion() { return {}; }

}  // namespace pelorin::platform
