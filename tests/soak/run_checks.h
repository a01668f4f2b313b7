// What a soak run must have done, judged from its plan, the disc, the events, the files it
// left and what the host encoder received.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emulator/disc/disc_image.h"
#include "soak_encoder.h"
#include "soak_events.h"
#include "soak_plan.h"

namespace pelorin::soak {

// An entry as the control must announce it: the file name it was given and its frames.
struct AnnouncedEntry {
  std::string file;
  std::int32_t startFrame = 0, endFrame = 0, queueId = 0;
};

// What the host did during the run, beyond the events it received.
struct HostRecord {
  std::filesystem::path folder;
  std::vector<Settings> runSettings;         // in effect at each started run
  std::vector<std::size_t> runCalls;         // host call number of each started run
  std::vector<std::size_t> cancelCalls;      // host call numbers of CancelExtraction
  std::optional<std::size_t> trayOpenedAt;   // events received when the tray was first opened
  std::map<std::string, Destination> destinations;
  std::vector<AnnouncedEntry> queued;        // every entry the host queued
  const SoakEncoder* encoder = nullptr;      // for runs in place
  bool walkedAway = false;                   // destroyed the control before the last ExtractionEnd
};

struct RunVerdict {
  std::vector<std::string> problems;  // empty for a good run
  std::size_t filesMatched = 0;       // files whose audio was compared with the disc and matched
};

RunVerdict CheckRun(const RunPlan& plan, const emulator::DiscImage& disc, const HostRecord& host,
                    const std::vector<Event>& events);

}  // namespace pelorin::soak
