// The sending side of a run's notifications: messages to the control's window, posted for a
// threaded run and sent for a run in place, so that each event has been handled before a
// synchronous run goes on.
#pragma once

#include <cstdint>

#include "engine/extraction_queue_entry.h"

namespace pelorin {

namespace platform {
class MessageWindow;
}

class ExtractionNotifier {
 public:
  // The window is not owned; it must outlive the run.
  ExtractionNotifier(platform::MessageWindow& window, bool synchronous);

  void ExtractionStart();
  void ExtractionEnd();
  void Status(std::int32_t code, std::int32_t frame);
  void FileStart(const ExtractionQueueEntry& entry);
  void FileEnd(const ExtractionQueueEntry& entry);

 private:
  void Deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
  void DeliverEntryCopy(std::uint32_t message, const ExtractionQueueEntry& entry);

  platform::MessageWindow& window_;
  const bool synchronous_;
};

}  // namespace pelorin
