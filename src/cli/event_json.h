// The --events lines: one JSON object per event of the control, named as the control names it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelorin::cli {

// {"event":"ExtractionStart"}, for the events without arguments.
std::string EventJson(std::string_view event);
// {"event":"ExtractionStatus","status":1,"status_name":"JitterCorrected","frame":1500}
std::string StatusEventJson(std::int32_t status, std::int32_t frame);
// {"event":"ExtractingFileStart","file":"...","start":0,"end":3000,"queue_id":1}
std::string FileStartEventJson(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t queueId);

}  // namespace pelorin::cli
