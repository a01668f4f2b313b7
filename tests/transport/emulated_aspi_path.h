// Where the test programs find the emulated ASPI library. Natively that is the library as
// built; on Windows it is the copy beside the test program, under the system library's name,
// because the loader takes only Windows paths and the build tree has Unix ones.
#pragma once

#include <string>

#ifdef _WIN32
#include "platform/dynamic_library.h"
#include "transport/aspi_library_location.h"
#endif

namespace pelorin::testing {

inline std::string EmulatedAspiLibraryPath() {
#ifdef _WIN32
  return platform::HostProgramDirectory() + "\\" + kAspiLibraryName;
#else
  return PELORIN_ASPI_LIBRARY_PATH;
#endif
}

}  // namespace pelorin::testing
