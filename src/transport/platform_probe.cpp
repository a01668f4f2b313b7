#include "transport/platform_probe.h"

namespace pelorin {

namespace {
constexpr std::uint32_t kPlatformWindows = 1;  // VER_PLATFORM_WIN32_WINDOWS
constexpr std::uint32_t kPlatformNt = 2;       // VER_PLATFORM_WIN32_NT
}  // namespace

OsClass ClassifyOsVersion(const platform::OsVersionAnswer& answer) {
  if (!answer.extendedQuerySucceeded && !answer.plainQuerySucceeded) {
    return OsClass::Unrecognized;
  }
  switch (answer.platformId) {
    case kPlatformWindows:
      if (answer.majorVersion > 4 || (answer.majorVersion == 4 && answer.minorVersion > 0)) {
        return OsClass::Windows98;
      }
      return OsClass::Windows95;
    case kPlatformNt:
      if (answer.majorVersion <= 4) {
        return OsClass::WindowsNT4;
      }
      if (answer.majorVersion == 5) {
        return OsClass::Windows2000;
      }
      return OsClass::WindowsVista;
    default:
      return OsClass::Unrecognized;
  }
}

PlatformProbe::PlatformProbe() : osClass_(ClassifyOsVersion(platform::QueryOsVersion())) {}

TransportKind SelectTransport(OsClass osClass) {
  switch (osClass) {
    case OsClass::Unrecognized:
      return TransportKind::None;
    case OsClass::WindowsNT4:
    case OsClass::Windows2000:
    case OsClass::WindowsVista:
      return TransportKind::PassThrough;
    default:
#if defined(_WIN64)
      return TransportKind::None;
#else
      return TransportKind::Aspi;
#endif
  }
}

}  // namespace pelorin
