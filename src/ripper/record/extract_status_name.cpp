#include "ripper/record/extract_status_name.h"

#include <array>
#include <utility>

#include "engine/extraction_types.h"

namespace pelorin::ripper {
namespace {

constexpr std::array<std::string_view, 16> kExtractStatusNames{
    "JitterDetected", "JitterCorrected", "JitterError",     "SpeedAdjusted",   "ReadFailed",      "RetryRead",
    "RetryFailed",    "ReadingData",     "FileAborted",     "BufferInitError", "FileCreateError", "FileWriteError",
    "FileCloseError", "InitDriveError",  "Cancelled",       "RetryLimitExceeded"};
static_assert(kExtractStatusNames.size() == kRetryLimitExceeded + 1);

constexpr std::array<std::pair<std::int32_t, std::string_view>, 11> kFailureWords{{
    {JitterError, "jitter that could not be corrected"},
    {ReadFailed, "a read failed"},
    {RetryFailed, "a block could not be read"},
    {FileAborted, "stopped before its end"},
    {BufferInitError, "no memory for the read buffers"},
    {FileCreateError, "the file could not be created"},
    {FileWriteError, "a write to the file failed"},
    {FileCloseError, "the file could not be finished"},
    {InitDriveError, "the drive could not be prepared"},
    {Cancelled, "cancelled"},
    {kRetryLimitExceeded, "too many reads failed"},
}};

}  // namespace

std::string_view ExtractStatusWords(std::int32_t status) {
  for (const auto& [code, words] : kFailureWords) {
    if (code == status) return words;
  }
  return ExtractStatusName(status);
}

std::string_view ExtractStatusName(std::int32_t status) {
  if (status < 0 || status >= static_cast<std::int32_t>(kExtractStatusNames.size())) return "Unknown";
  return kExtractStatusNames[static_cast<std::size_t>(status)];
}

}  // namespace pelorin::ripper
