#include "event_grammar.h"

#include <algorithm>

#include "engine/extraction_types.h"

namespace pelorin::soak {
namespace {

enum class Place : std::uint8_t {
  BetweenRuns,
  InRun,          // between files, or before the first
  InFile,
  AfterFileEnd,   // right after a file's end: Cancelled may come here
  RunOver,        // after a start failure or Cancelled: only ExtractionEnd may follow
};

std::string Where(std::size_t index) { return "event " + std::to_string(index + 1) + ": "; }

}  // namespace

std::string Describe(const Event& event) {
  switch (event.kind) {
    case Event::Kind::Start: return "ExtractionStart";
    case Event::Kind::End: return "ExtractionEnd";
    case Event::Kind::Status:
      return "ExtractionStatus " + std::to_string(event.status) + " " + std::to_string(event.frame);
    case Event::Kind::FileStart:
      return "ExtractingFileStart " + event.file + " " + std::to_string(event.startFrame) + " " +
             std::to_string(event.endFrame) + " " + std::to_string(event.queueId);
    case Event::Kind::FileEnd: return "ExtractingFileEnd";
  }
  return "?";
}

bool FileEvents::Has(std::int32_t code) const {
  return std::any_of(statuses.begin(), statuses.end(), [code](const auto& s) { return s.first == code; });
}

std::vector<RunEvents> ReadRuns(const std::vector<Event>& events, bool complete, std::vector<std::string>& problems) {
  std::vector<RunEvents> runs;
  Place place = Place::BetweenRuns;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& event = events[i];
    const auto wrong = [&](const std::string& what) { problems.push_back(Where(i) + what); };
    switch (event.kind) {
      case Event::Kind::Start:
        if (place != Place::BetweenRuns) wrong("ExtractionStart inside a run");
        runs.emplace_back();
        place = Place::InRun;
        break;
      case Event::Kind::End:
        if (place == Place::BetweenRuns) wrong("ExtractionEnd outside a run");
        if (place == Place::InFile) wrong("ExtractionEnd inside a file");
        place = Place::BetweenRuns;
        break;
      case Event::Kind::FileStart:
        if (place != Place::InRun && place != Place::AfterFileEnd) {
          wrong("ExtractingFileStart where no file may start");
          if (runs.empty()) runs.emplace_back();
        }
        runs.back().files.push_back({event.file, event.startFrame, event.endFrame, event.queueId, {}, 0});
        place = Place::InFile;
        break;
      case Event::Kind::FileEnd:
        if (place != Place::InFile) {
          wrong("ExtractingFileEnd without its start");
          break;
        }
        runs.back().files.back().endIndex = i;
        place = Place::AfterFileEnd;
        break;
      case Event::Kind::Status:
        if (event.status < JitterDetected || event.status > kRetryLimitExceeded) {
          wrong("status " + std::to_string(event.status) + " is no status");
        }
        if (place == Place::InFile) {
          runs.back().files.back().statuses.emplace_back(event.status, event.frame);
        } else if (place == Place::InRun && runs.back().files.empty() &&
                   (event.status == BufferInitError || event.status == InitDriveError) && event.frame == 0) {
          runs.back().startFailure = event.status;
          place = Place::RunOver;
        } else if (place == Place::AfterFileEnd && event.status == Cancelled) {
          runs.back().cancelledAt = event.frame;
          place = Place::RunOver;
        } else {
          wrong("status " + std::to_string(event.status) + " outside a file");
        }
        break;
    }
  }
  if (complete && place != Place::BetweenRuns) problems.push_back("the last run never ended");
  return runs;
}

}  // namespace pelorin::soak
