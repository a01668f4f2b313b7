// `pelorin drives` and `pelorin status`, as text and as JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drive/cd_types.h"

namespace pelorin::cli {

struct DriveInfo {
  char letter = 0;
  std::string vendor;
  std::string product;
  std::vector<std::string_view> capabilities;  // the names of the ones the drive has
  std::int16_t maxReadSpeed = 0;               // a multiple of 1x
  eCDMech mechanism = mCaddy;
  std::optional<std::int32_t> offset;          // remembered for the drive's model
  std::string device;                          // what the letter stands for: a node's path, or virtual:...
};

struct DriveStatusInfo {
  char letter = 0;
  eCDStatus status = statusNoStatus;
  bool ready = false;
  std::int16_t track = 0;
  std::int32_t position = 0;
  std::string positionMsf;  // as the control formats it
};

std::string DrivesText(const std::vector<DriveInfo>& drives);
// {"drives":[{"letter","vendor","product","capabilities":[...],"max_read_speed","mechanism","offset","device"}]}
std::string DrivesJson(const std::vector<DriveInfo>& drives);

std::string StatusText(const DriveStatusInfo& status);
// {"drive","status","status_code","ready","track","position","msf"}
std::string StatusJson(const DriveStatusInfo& status);

}  // namespace pelorin::cli
