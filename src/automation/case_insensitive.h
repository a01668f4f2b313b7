// Automation member names, property-bag entries and ProgIDs compare without regard to case.
#pragma once

#include <string_view>

namespace pelorin::automation {

// ASCII letters only: names in our interfaces and stores are plain ASCII.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace pelorin::automation
