/*
 * Derives a minor device number from the digits that end a node's name, so /dev/sr12 gives 12.
 */
#include "vdrive/node_stat.h"

namespace pelorin::vdrive {

unsigned NodeMinor(const char* node) {
  const std::size_t length = std::strlen(node);
  std::size_t first = length;
  while (first > 0 && node[first - 1] >= '0' && node[first - 1] <= '9') --first;
  unsigned minor = 0;
  // Stops once 100000 is reached, so a long run of digits cannot overflow: the largest result is
  // 999999.
  for (std::size_t i = first; i < length && minor < 100000; ++i) minor = minor * 10 + unsigned(node[i] - '0');
  return minor;
}

}  // namespace pelorin::vdrive
