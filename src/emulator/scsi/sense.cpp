/*
 * Turns a sense triple into the fixed-format bytes a host receives, and to and from text such as
 * 05/21/00.
 */
#include "emulator/scsi/sense.h"

#include <cstdio>
#include <cstring>

namespace pelorin::emulator {

void SetCheckCondition(platform::ScsiExchange& exchange, SenseTriple triple) {
  static_assert(kFixedSenseLength <= platform::kMaxSenseBytes);
  exchange.status = platform::kScsiStatusCheckCondition;
  // Cleared first, so that no bytes of an earlier reply remain in the fields left unset below.
  std::memset(exchange.sense, 0, sizeof exchange.sense);
  exchange.sense[0] = 0x70;                                            // current error, fixed format
  exchange.sense[2] = static_cast<std::uint8_t>(triple.key & 0x0F);    // sense key
  // Counts only the bytes that follow byte 7, hence the total less 8.
  exchange.sense[7] = kFixedSenseLength - 8;                           // additional sense length
  exchange.sense[12] = triple.asc;                                     // additional sense code
  exchange.sense[13] = triple.ascq;                                    // its qualifier
  exchange.senseLength = kFixedSenseLength;
}

std::string FormatSense(SenseTriple triple) {
  char text[9];
  std::snprintf(text, sizeof text, "%02X/%02X/%02X", triple.key, triple.asc, triple.ascq);
  return text;
}

bool ParseSense(const std::string& text, SenseTriple& triple) {
  unsigned key = 0;
  unsigned asc = 0;
  unsigned ascq = 0;
  char tail = 0;
  // The extra %c catches trailing text: 5/21/00x has eight characters but converts four items, so
  // it is refused. On failure the caller's triple stays unchanged.
  if (text.size() != 8 || std::sscanf(text.c_str(), "%2x/%2x/%2x%c", &key, &asc, &ascq, &tail) != 3) return false;
  triple = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(asc), static_cast<std::uint8_t>(ascq)};
  return true;
}

}  // namespace pelorin::emulator
