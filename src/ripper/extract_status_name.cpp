#include "ripper/extract_status_name.h"

#include <array>

#include "engine/extraction_types.h"

namespace pelorin::ripper {
namespace {

constexpr std::array<std::string_view, 16> kExtractStatusNames{
    "JitterDetected", "JitterCorrected", "JitterError",     "SpeedAdjusted",   "ReadFailed",      "RetryRead",
    "RetryFailed",    "ReadingData",     "FileAborted",     "BufferInitError", "FileCreateError", "FileWriteError",
    "FileCloseError", "InitDriveError",  "Cancelled",       "RetryLimitExceeded"};
static_assert(kExtractStatusNames.size() == kRetryLimitExceeded + 1);

}  // namespace

std::string_view ExtractStatusName(std::int32_t status) {
  if (status < 0 || status >= static_cast<std::int32_t>(kExtractStatusNames.size())) return "Unknown";
  return kExtractStatusNames[static_cast<std::size_t>(status)];
}

}  // namespace pelorin::ripper
