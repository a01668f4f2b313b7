#include "engine/extraction_queue_entry.h"

#include <utility>

namespace pelorin {

ExtractionQueueEntry::ExtractionQueueEntry(std::int32_t startFrame, std::int32_t endFrame, std::string fileName,
                                           std::int32_t queueId)
    : StartFrame(startFrame), EndFrame(endFrame), FileName(std::move(fileName)), QueueID(queueId) {}

ExtractionQueueEntry::~ExtractionQueueEntry() = default;

std::uint32_t ExtractionQueueEntry::FrameCount() const {
  if (EndFrame <= StartFrame) return 0;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(EndFrame) - StartFrame);
}

}  // namespace pelorin
