#include "control/pelorin_events.h"

#include "control/pelorin_ids.h"

namespace pelorin {

const automation::DispatchTable<PelorinEventsDispatch>& PelorinEventsDispatch::DispatchMap() {
  using automation::Params;
  static const automation::DispatchTable<PelorinEventsDispatch> table = [] {
    automation::DispatchTable<PelorinEventsDispatch> t(kProgId, kHelpFile);
    t.Method(kEventExtractionStart, "ExtractionStart", &PelorinEventsDispatch::ExtractionStart, "")
        .Method(kEventExtractionEnd, "ExtractionEnd", &PelorinEventsDispatch::ExtractionEnd, "")
        .Method(kEventExtractionStatus, "ExtractionStatus", &PelorinEventsDispatch::ExtractionStatus,
                Params{"Status", "CurrentFrame"}, "")
        .Method(kEventExtractingFileStart, "ExtractingFileStart", &PelorinEventsDispatch::ExtractingFileStart,
                Params{"FileName", "StartFrame", "EndFrame", "QueueID"}, "")
        .Method(kEventExtractingFileEnd, "ExtractingFileEnd", &PelorinEventsDispatch::ExtractingFileEnd, "");
    return t;
  }();
  return table;
}

}  // namespace pelorin
