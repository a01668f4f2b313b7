// The control's event interface as the control fires it: the five extraction events by dispatch
// identifier, and the sink that turns those calls into a C++ host's typed ones (pelorin/events.h).
// Late-bound hosts connect any Dispatchable and receive the same calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "automation/dispatch_table.h"
#include "automation/table_dispatch.h"
#include "pelorin/events.h"

namespace pelorin {

inline constexpr automation::DispId kEventExtractionStart = 1;
inline constexpr automation::DispId kEventExtractionEnd = 2;
inline constexpr automation::DispId kEventExtractionStatus = 3;
inline constexpr automation::DispId kEventExtractingFileStart = 4;
inline constexpr automation::DispId kEventExtractingFileEnd = 5;

// The event interface as a dispatch table: the one description of its members, and the sink
// that turns the control's dispatch calls into typed ones.
class PelorinEventsDispatch : public automation::TableDispatch<PelorinEventsDispatch> {
 public:
  explicit PelorinEventsDispatch(std::shared_ptr<PelorinEvents> events) : events_(std::move(events)) {}
  static const automation::DispatchTable<PelorinEventsDispatch>& DispatchMap();

  void ExtractionStart() { events_->ExtractionStart(); }
  void ExtractionEnd() { events_->ExtractionEnd(); }
  void ExtractionStatus(std::int32_t status, std::int32_t currentFrame) { events_->ExtractionStatus(status, currentFrame); }
  void ExtractingFileStart(const std::string& fileName, std::int32_t startFrame, std::int32_t endFrame,
                           std::int32_t queueId) {
    events_->ExtractingFileStart(fileName, startFrame, endFrame, queueId);
  }
  void ExtractingFileEnd() { events_->ExtractingFileEnd(); }

 private:
  std::shared_ptr<PelorinEvents> events_;
};

}  // namespace pelorin
