// The drive layer's enumerations: the published ones (pelorin/constants.h), and the read command
// a drive was found to answer, which is the drive's own.
#pragma once

#include <cstdint>

#include "pelorin/constants.h"

namespace pelorin {

// The audio read command a drive was found to answer; read_commands.h lays each one out.
// Unscoped with a fixed type so that any number a host passes can be held and refused.
enum ReadMethod : std::int32_t {
  cddaReadNone = 1000,
  cddaReadMMC1 = 1001,
  cddaReadMMC2 = 1002,
  cddaReadMMC3 = 1003,
  cddaReadMMC4 = 1004,
  cddaRead10 = 1005,
  cddaReadPlex = 1006,
  cddaReadNEC = 1007,
  cddaReadD4 = 1008,
  cddaReadD5 = 1009,
};

}  // namespace pelorin
