// The events of a soak run as data, and the host's hook after each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control/pelorin_events.h"

namespace pelorin::soak {

struct Event {
  enum class Kind : std::uint8_t { Start, End, Status, FileStart, FileEnd };
  Kind kind = Kind::Start;
  std::int32_t status = 0;  // Status
  std::int32_t frame = 0;   // Status
  std::string file = {};    // FileStart
  std::int32_t startFrame = 0, endFrame = 0, queueId = 0;  // FileStart
};

// One line per event, for the report of a failing run.
std::string Describe(const Event& event);

class SoakEvents : public PelorinEvents {
 public:
  void ExtractionStart() override { Add({.kind = Event::Kind::Start}); }
  void ExtractionEnd() override { Add({.kind = Event::Kind::End}); }
  void ExtractionStatus(std::int32_t status, std::int32_t frame) override {
    Add({.kind = Event::Kind::Status, .status = status, .frame = frame});
  }
  void ExtractingFileStart(const std::string& file, std::int32_t start, std::int32_t end, std::int32_t id) override {
    Add({.kind = Event::Kind::FileStart, .file = file, .startFrame = start, .endFrame = end, .queueId = id});
  }
  void ExtractingFileEnd() override { Add({.kind = Event::Kind::FileEnd}); }

  std::size_t Ends() const { return ends_; }
  const std::vector<Event>& Events() const { return events_; }
  // Called with the number of events so far, after each one has been recorded.
  std::function<void(std::size_t)> afterEach;

 private:
  void Add(Event event) {
    if (event.kind == Event::Kind::End) ++ends_;
    events_.push_back(std::move(event));
    if (afterEach) afterEach(events_.size());
  }

  std::vector<Event> events_;
  std::size_t ends_ = 0;
};

}  // namespace pelorin::soak
