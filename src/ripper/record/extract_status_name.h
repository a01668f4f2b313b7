// The names of the control's extraction statuses, as machine-readable output gives them: the
// control's own member names, so that output and the control's documentation agree; and what
// the failures mean, for the people reading a summary or a log.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelorin::ripper {

// "JitterCorrected" for 1, "RetryLimitExceeded" for 15, "Unknown" for any other value.
std::string_view ExtractStatusName(std::int32_t status);
// What a status that ended a file or a run means, in words a person reads: "the file could not
// be created" for FileCreateError. The name, for a status that ends nothing.
std::string_view ExtractStatusWords(std::int32_t status);

}  // namespace pelorin::ripper
