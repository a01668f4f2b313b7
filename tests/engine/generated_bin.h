// BIN files of raw CD frames whose content is known to the test without storing it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelorin::testing {

// Audio bytes that do not repeat within a disc, so an overlap never matches by accident.
std::vector<std::uint8_t> GeneratedAudio(std::int64_t frames, std::uint32_t seed);

// Writes the frames to path; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace pelorin::testing
