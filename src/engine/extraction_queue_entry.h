// One range of frames to extract and the file it becomes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelorin {

// Copied by value wherever it travels; every copy owns its file name. Heap copies travel with
// the file notifications and are destroyed by whoever receives them, through the virtual
// destructor.
class ExtractionQueueEntry {
 public:
  ExtractionQueueEntry() = default;
  ExtractionQueueEntry(std::int32_t startFrame, std::int32_t endFrame, std::string fileName, std::int32_t queueId);
  ExtractionQueueEntry(const ExtractionQueueEntry&) = default;
  ExtractionQueueEntry& operator=(const ExtractionQueueEntry&) = default;
  ExtractionQueueEntry(ExtractionQueueEntry&&) = default;
  ExtractionQueueEntry& operator=(ExtractionQueueEntry&&) = default;
  virtual ~ExtractionQueueEntry();

  // The frames a run reads: end - start, and none when the end does not lie after the start,
  // so that a reversed range can never become a huge unsigned count.
  std::uint32_t FrameCount() const;

  std::int32_t StartFrame = 0;
  std::int32_t EndFrame = 0;  // the first frame not extracted
  std::string FileName;
  std::int32_t QueueID = 0;
};

// Order of insertion is order of extraction.
using ExtractionQueue = std::vector<ExtractionQueueEntry>;

}  // namespace pelorin
