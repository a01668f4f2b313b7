// Where the ASPI transport looks for its library. Only full paths are ever tried: a bare name
// would let the loader's search order pick up a library planted in the current directory or
// on the search path.
#pragma once

#include <string>
#include <vector>

namespace pelorin {

inline constexpr const char* kAspiLibraryName = "WNASPI32.DLL";
// Names the library to load instead, as an absolute path (the emulated library natively).
inline constexpr const char* kAspiLibrarySetting = "PELORIN_ASPI_LIBRARY";

// The paths to try, in order. A setting, when present, is the only candidate, so that a
// mistyped one fails instead of quietly loading some other library; a relative setting is
// refused by the loader. Without it: the system's library folder, then the host program's.
std::vector<std::string> AspiLibraryCandidates(const char* setting, const std::string& systemDirectory,
                                               const std::string& programDirectory);

// The candidates for this process: its setting and the platform's two folders.
std::vector<std::string> AspiLibraryCandidates();

}  // namespace pelorin
