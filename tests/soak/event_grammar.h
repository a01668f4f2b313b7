// The shape every run's events must have, and the runs and files read out of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "soak_events.h"

namespace pelorin::soak {

struct FileEvents {
  std::string file;
  std::int32_t startFrame = 0, endFrame = 0, queueId = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> statuses;  // code, frame
  std::size_t endIndex = 0;  // position of its ExtractingFileEnd among all events

  bool Has(std::int32_t code) const;
};

struct RunEvents {
  std::vector<FileEvents> files;
  std::optional<std::int32_t> startFailure;  // BufferInitError or InitDriveError, before any file
  std::optional<std::int32_t> cancelledAt;   // the frame of Cancelled after the last file
};

// Splits the events into runs: ExtractionStart first, file starts and ends in pairs with their
// statuses between them, statuses elsewhere only where a run puts them, ExtractionEnd last and
// once. Every departure from that shape is added to problems. A host that stopped listening
// (complete false) may have received only the beginning of its last run.
std::vector<RunEvents> ReadRuns(const std::vector<Event>& events, bool complete, std::vector<std::string>& problems);

}  // namespace pelorin::soak
