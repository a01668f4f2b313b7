// The names the tool prints for the control's enumerations. Statuses and capabilities keep the
// control's own member names, so that output and the control's documentation agree.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "drive/cd_types.h"

namespace pelorin::cli {

// "JitterCorrected" for 1, "RetryLimitExceeded" for 15, "Unknown" for any other value.
std::string_view ExtractStatusName(std::int32_t status);
// "playing", "paused", "no_media", "no_status", "media_loaded".
std::string_view DriveStatusName(eCDStatus status);
// "caddy", "tray", "popup", "unknown", "changer", "magazine".
std::string_view MechanismName(eCDMech mechanism);

// "loads by tray": the mechanism as a person reads it.
std::string_view MechanismWords(eCDMech mechanism);

struct CapabilityName {
  eDriveCapabilities capability;
  std::string_view name;   // the control's member name, for JSON
  std::string_view words;  // "reads CD-R", for people
};
// The words of the capability of that member name; the name itself for one unknown.
std::string_view CapabilityWords(std::string_view name);
// Every capability a drive can be asked about, in the enumeration's order.
std::span<const CapabilityName> CapabilityNames();

}  // namespace pelorin::cli
