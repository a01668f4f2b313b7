// The operating system's version answer, as the platform probe classifies it.
// Bodies: posix/os_version_posix.cpp (no such query), win32/os_version_win32.cpp (GetVersionExA).
#pragma once

#include <cstdint>

namespace pelorin::platform {

struct OsVersionAnswer {
  bool extendedQuerySucceeded = false;  // the 156-byte OSVERSIONINFOEXA attempt
  bool plainQuerySucceeded = false;     // the 148-byte OSVERSIONINFOA attempt, made only after the first failed
  std::uint32_t platformId = 0;
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
};

OsVersionAnswer QueryOsVersion();

}  // namespace pelorin::platform
