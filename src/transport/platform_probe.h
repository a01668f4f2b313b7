// Which Windows family the process runs on, asked once, and the transport that family needs:
// the system's SCSI pass-through on the NT family, the ASPI library on the 95/98 family.
#pragma once

#include <cstdint>

#include "platform/os_version.h"

namespace pelorin {

// 4 names no class.
enum class OsClass : std::uint32_t {
  Unrecognized = 1,
  Windows95 = 2,
  Windows98 = 3,
  WindowsNT4 = 5,
  Windows2000 = 6,
};

// NT-family systems from major version 6 on are not trusted with either transport.
OsClass ClassifyOsVersion(const platform::OsVersionAnswer& answer);

class PlatformProbe {
 public:
  // Queries the system once; the class never changes afterwards.
  PlatformProbe();

  OsClass GetOsClass() const { return osClass_; }

 private:
  OsClass osClass_ = OsClass::Unrecognized;
};

enum class TransportKind {
  None,
  PassThrough,
  Aspi,
};

// Any class that is neither unrecognised nor NT-family falls back to ASPI.
TransportKind SelectTransport(OsClass osClass);

}  // namespace pelorin
