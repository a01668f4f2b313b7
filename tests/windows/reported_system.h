// What Wine reports to the copy of a test program that is running, and what the system has to
// make of it. Each copy runs under one reported version, named to it by PELORIN_WINE_VERSION.
#pragma once

#include <cstdint>

#include "transport/platform_probe.h"

namespace pelorin::testing {

inline constexpr const char* kWineVersionSetting = "PELORIN_WINE_VERSION";

struct ReportedSystem {
  const char* wineVersion;  // the Version value that makes Wine report this system
  std::uint32_t platformId;
  std::uint32_t majorVersion;
  std::uint32_t minorVersion;
  OsClass osClass;
  TransportKind transport;
  // What the pass-through transport opens devices with; both 0 where it refuses to start.
  std::uint32_t passThroughAccess;
  std::uint32_t passThroughShare;
};

// The row that this copy's setting names; null when the setting is missing or unknown.
const ReportedSystem* ReportedSystemOfThisCopy();

}  // namespace pelorin::testing
