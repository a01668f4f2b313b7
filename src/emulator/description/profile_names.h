// The names a description file uses for capabilities, read commands, mechanisms, spindles and
// C2 pointer qualities.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "emulator/profile/drive_profile.h"

namespace pelorin::emulator {

struct CapabilityBit {
  int byte = 0;  // capabilities page byte, 2 to 7
  int bit = 0;
};

std::optional<CapabilityBit> CapabilityNamed(std::string_view name);
std::optional<ReadCommand> ReadCommandNamed(std::string_view name);
std::optional<Mechanism> MechanismNamed(std::string_view name);
std::optional<C2Quality> C2QualityNamed(std::string_view name);
std::optional<Spindle> SpindleNamed(std::string_view name);

}  // namespace pelorin::emulator
