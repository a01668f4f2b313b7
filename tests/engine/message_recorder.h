// A stand-in for the control's window: it records every extraction message in the order it
// arrives, takes ownership of the entry copies, and can act inside a handler as a host does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/extraction_queue_entry.h"
#include "platform/message_window.h"

namespace pelorin::testing {

struct Notification {
  std::uint32_t message = 0;
  std::int32_t status = 0;  // WM_EXTRACTION_STATUS only
  std::int32_t frame = 0;   // WM_EXTRACTION_STATUS only
  std::optional<ExtractionQueueEntry> entry;  // the file messages' copy, when one came
};

class MessageRecorder {
 public:
  // The window belongs to the constructing thread, which must also pump it.
  MessageRecorder();

  platform::MessageWindow& Window() { return window_; }
  const std::vector<Notification>& Received() const { return received_; }

  // Pumps until `count` WM_EXTRACTION_END messages have arrived in all.
  void PumpUntilEnds(std::size_t count);
  // Pumps whatever is queued, without waiting.
  void PumpPending();
  std::size_t EndCount() const;

  // Compact texts, one per message: "start", "end", "file+ NAME START END ID", "file- NAME",
  // "file+ (none)", and "status CODE@FRAME".
  std::vector<std::string> Sequence() const;
  // The statuses alone, as "CODE@FRAME".
  std::vector<std::string> Statuses() const;

  // Runs after a message has been recorded, on the window's thread.
  std::function<void(const Notification&)> onMessage;

 private:
  std::intptr_t Handle(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

  std::vector<Notification> received_;
  platform::MessageWindow window_;
};

std::string StatusText(std::int32_t code, std::int32_t frame);

}  // namespace pelorin::testing
