/*
 * Pins down how a Windows version answer becomes a system class and how that class selects a
 * transport. One table drives both steps in turn, feeding the result of ClassifyOsVersion straight
 * into SelectTransport. Further tests pass class values that the table doesn't produce, and check
 * that a build outside Windows is classed as unrecognised. The ASPI expectations depend on the
 * width of the process, so the preprocessor chooses between two variants.
 */
#include "transport/platform_probe.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

// The Windows platform identifiers. The table also uses 3 as an identifier that none of them
// covers.
constexpr std::uint32_t kWin32s = 0;
constexpr std::uint32_t kWindows = 1;
constexpr std::uint32_t kNt = 2;

// A 64-bit process has no ASPI library to load.
#if defined(_WIN64)
constexpr TransportKind kAspi = TransportKind::None;
#else
constexpr TransportKind kAspi = TransportKind::Aspi;
#endif

struct VersionCase {
  const char* system;
  platform::OsVersionAnswer answer;
  // Kept as a number so that the table fixes the enumerators' underlying values too, not just
  // their names.
  std::uint32_t expectedClass;
  TransportKind expectedTransport;
};

// An answer from the extended query. The cases that rely on the plain query, or on neither, spell
// out the two leading flags themselves.
platform::OsVersionAnswer Extended(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
  return {true, false, platformId, major, minor};
}

TEST(ClassifyOsVersionTest, EachSystemGetsItsClassAndTransport) {
  const VersionCase cases[] = {
      {"Windows 95", Extended(kWindows, 4, 0), 2, kAspi},
      {"Windows 98", Extended(kWindows, 4, 10), 3, kAspi},
      {"Windows Me", Extended(kWindows, 4, 90), 3, kAspi},
      {"Windows family, major below 4", Extended(kWindows, 3, 95), 2, kAspi},
      {"Windows family, major above 4", Extended(kWindows, 5, 0), 3, kAspi},
      {"NT 3.51", Extended(kNt, 3, 51), 5, TransportKind::PassThrough},
      {"NT 4.0", Extended(kNt, 4, 0), 5, TransportKind::PassThrough},
      {"Windows 2000", Extended(kNt, 5, 0), 6, TransportKind::PassThrough},
      {"Windows XP", Extended(kNt, 5, 1), 6, TransportKind::PassThrough},
      {"Vista", Extended(kNt, 6, 0), 7, TransportKind::PassThrough},
      {"Windows 7", Extended(kNt, 6, 1), 7, TransportKind::PassThrough},
      {"Windows 8, as unmanifested programs see 8.1 and 10", Extended(kNt, 6, 2), 7, TransportKind::PassThrough},
      {"Windows 10 and 11", Extended(kNt, 10, 0), 7, TransportKind::PassThrough},
      {"only the plain query answered, 7", {false, true, kNt, 6, 1}, 7, TransportKind::PassThrough},
      {"Win32s", Extended(kWin32s, 3, 10), 1, TransportKind::None},
      {"unknown platform", Extended(3, 4, 0), 1, TransportKind::None},
      {"both queries failed", {false, false, kNt, 5, 1}, 1, TransportKind::None},
      {"only the plain query answered", {false, true, kNt, 5, 0}, 6, TransportKind::PassThrough},
      {"only the plain query answered, 98", {false, true, kWindows, 4, 10}, 3, kAspi},
  };
  for (const VersionCase& c : cases) {
    const OsClass osClass = ClassifyOsVersion(c.answer);
    EXPECT_EQ(static_cast<std::uint32_t>(osClass), c.expectedClass) << c.system;
    EXPECT_EQ(SelectTransport(osClass), c.expectedTransport) << c.system;
  }
}

#if !defined(_WIN64)
TEST(SelectTransportTest, ValuesOutsideTheEnumerationFallBackToAspi) {
  // The table yields classes 1, 2, 3, 5, 6 and 7, so these are a value below, the gap at 4 and
  // values above. They fall back to ASPI, unlike class 1, which gets no transport.
  for (const std::uint32_t value : {0u, 4u, 8u, 0xFFFFFFFFu}) {
    EXPECT_EQ(SelectTransport(static_cast<OsClass>(value)), TransportKind::Aspi) << value;
  }
}
#else
TEST(SelectTransportTest, NoAspiForA64BitProcess) {
  // Classes 2 and 3 would use ASPI in a 32-bit process; 4 and 8 would reach it through the
  // fallback.
  for (const std::uint32_t value : {2u, 3u, 4u, 8u}) {
    EXPECT_EQ(SelectTransport(static_cast<OsClass>(value)), TransportKind::None) << value;
  }
}
#endif

#ifndef _WIN32
TEST(PlatformProbeTest, NativeBuildIsNoWindowsSystem) {
  EXPECT_EQ(PlatformProbe().GetOsClass(), OsClass::Unrecognized);
}
#endif

}  // namespace
}  // namespace pelorin
