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
  // Every NT-family system from major version 6 on: Vista, 7, 8, 10 and 11 (which answers 10).
  // Their pass-through is the one of 2000/XP, so they get its access; a class of their own
  // keeps the log and the probe's answer telling them apart from 2000/XP.
  WindowsVista = 7,
};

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

// Any class that is neither unrecognised nor NT-family falls back to ASPI, except in a 64-bit
// Windows build: no ASPI library exists for a 64-bit process, so there the 95/98 classes (which
// no 64-bit program meets outside a compatibility setting) get no transport.
TransportKind SelectTransport(OsClass osClass);

}  // namespace pelorin
