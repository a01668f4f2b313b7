// Win32 body of the version query: the extended structure first, the plain one when that fails.
#include <windows.h>

#include "platform/os_version.h"

namespace pelorin::platform {

OsVersionAnswer QueryOsVersion() {
  static_assert(sizeof(OSVERSIONINFOEXA) == 156 && sizeof(OSVERSIONINFOA) == 148);
  OsVersionAnswer answer;
  OSVERSIONINFOEXA info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  answer.extendedQuerySucceeded = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
  if (!answer.extendedQuerySucceeded) {
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    answer.plainQuerySucceeded = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
    if (!answer.plainQuerySucceeded) return answer;
  }
  answer.platformId = info.dwPlatformId;
  answer.majorVersion = info.dwMajorVersion;
  answer.minorVersion = info.dwMinorVersion;
  return answer;
}

}  // namespace pelorin::platform
