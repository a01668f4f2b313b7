#include "transport/platform_probe.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

constexpr std::uint32_t kWin32s = 0;
constexpr std::uint32_t kWindows = 1;
constexpr std::uint32_t kNt = 2;

struct VersionCase {
  const char* system;
  platform::OsVersionAnswer answer;
  std::uint32_t expectedClass;
  TransportKind expectedTransport;
};

platform::OsVersionAnswer Extended(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor) {
  return {true, false, platformId, major, minor};
}

TEST(ClassifyOsVersionTest, EachSystemGetsItsClassAndTransport) {
  const VersionCase cases[] = {
      {"Windows 95", Extended(kWindows, 4, 0), 2, TransportKind::Aspi},
      {"Windows 98", Extended(kWindows, 4, 10), 3, TransportKind::Aspi},
      {"Windows Me", Extended(kWindows, 4, 90), 3, TransportKind::Aspi},
      {"Windows family, major below 4", Extended(kWindows, 3, 95), 2, TransportKind::Aspi},
      {"Windows family, major above 4", Extended(kWindows, 5, 0), 3, TransportKind::Aspi},
      {"NT 3.51", Extended(kNt, 3, 51), 5, TransportKind::PassThrough},
      {"NT 4.0", Extended(kNt, 4, 0), 5, TransportKind::PassThrough},
      {"Windows 2000", Extended(kNt, 5, 0), 6, TransportKind::PassThrough},
      {"Windows XP", Extended(kNt, 5, 1), 6, TransportKind::PassThrough},
      {"Vista", Extended(kNt, 6, 0), 1, TransportKind::None},
      {"Windows 7", Extended(kNt, 6, 1), 1, TransportKind::None},
      {"Windows 10", Extended(kNt, 10, 0), 1, TransportKind::None},
      {"Win32s", Extended(kWin32s, 3, 10), 1, TransportKind::None},
      {"unknown platform", Extended(3, 4, 0), 1, TransportKind::None},
      {"both queries failed", {false, false, kNt, 5, 1}, 1, TransportKind::None},
      {"only the plain query answered", {false, true, kNt, 5, 0}, 6, TransportKind::PassThrough},
      {"only the plain query answered, 98", {false, true, kWindows, 4, 10}, 3, TransportKind::Aspi},
  };
  for (const VersionCase& c : cases) {
    const OsClass osClass = ClassifyOsVersion(c.answer);
    EXPECT_EQ(static_cast<std::uint32_t>(osClass), c.expectedClass) << c.system;
    EXPECT_EQ(SelectTransport(osClass), c.expectedTransport) << c.system;
  }
}

TEST(SelectTransportTest, ValuesOutsideTheEnumerationFallBackToAspi) {
  for (const std::uint32_t value : {0u, 4u, 7u, 0xFFFFFFFFu}) {
    EXPECT_EQ(SelectTransport(static_cast<OsClass>(value)), TransportKind::Aspi) << value;
  }
}

#ifndef _WIN32
TEST(PlatformProbeTest, NativeBuildIsNoWindowsSystem) {
  EXPECT_EQ(PlatformProbe().GetOsClass(), OsClass::Unrecognized);
}
#endif

}  // namespace
}  // namespace pelorin
