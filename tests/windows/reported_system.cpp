#include "reported_system.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <string_view>

namespace pelorin::testing {
namespace {

// The system's own constants are the oracle, so that ours are checked against them too.
constexpr std::uint32_t kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr std::uint32_t kShareBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
// A 64-bit process has no ASPI library to load.
#if defined(_WIN64)
constexpr TransportKind kAspi = TransportKind::None;
#else
constexpr TransportKind kAspi = TransportKind::Aspi;
#endif

constexpr ReportedSystem kSystems[] = {
    {"win95", VER_PLATFORM_WIN32_WINDOWS, 4, 0, OsClass::Windows95, kAspi, 0, 0},
    {"win98", VER_PLATFORM_WIN32_WINDOWS, 4, 10, OsClass::Windows98, kAspi, 0, 0},
    {"winme", VER_PLATFORM_WIN32_WINDOWS, 4, 90, OsClass::Windows98, kAspi, 0, 0},
    {"nt40", VER_PLATFORM_WIN32_NT, 4, 0, OsClass::WindowsNT4, TransportKind::PassThrough, GENERIC_READ,
     FILE_SHARE_READ},
    {"win2k", VER_PLATFORM_WIN32_NT, 5, 0, OsClass::Windows2000, TransportKind::PassThrough, kReadWrite, kShareBoth},
    {"winxp", VER_PLATFORM_WIN32_NT, 5, 1, OsClass::Windows2000, TransportKind::PassThrough, kReadWrite, kShareBoth},
    {"win7", VER_PLATFORM_WIN32_NT, 6, 1, OsClass::WindowsVista, TransportKind::PassThrough, kReadWrite, kShareBoth},
    // A program that declares no support for Windows 8.1 or 10 is told 6.2, by Windows as by Wine.
    {"win10", VER_PLATFORM_WIN32_NT, 6, 2, OsClass::WindowsVista, TransportKind::PassThrough, kReadWrite,
     kShareBoth},
};

}  // namespace

const ReportedSystem* ReportedSystemOfThisCopy() {
  const char* setting = std::getenv(kWineVersionSetting);
  if (setting == nullptr) return nullptr;
  for (const ReportedSystem& system : kSystems) {
    if (std::string_view(system.wineVersion) == setting) return &system;
  }
  return nullptr;
}

}  // namespace pelorin::testing
