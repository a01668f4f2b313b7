// The names of the control's extraction statuses, as the tool and the rip log print them: the
// control's own member names, so that output and the control's documentation agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelorin::ripper {

// "JitterCorrected" for 1, "RetryLimitExceeded" for 15, "Unknown" for any other value.
std::string_view ExtractStatusName(std::int32_t status);

}  // namespace pelorin::ripper
