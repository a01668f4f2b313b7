#include "engine/extraction_notifier.h"

#include <new>

#include "engine/extraction_messages.h"
#include "platform/message_window.h"

namespace pelorin {

ExtractionNotifier::ExtractionNotifier(platform::MessageWindow& window, bool synchronous)
    : window_(window), synchronous_(synchronous) {}

void ExtractionNotifier::ExtractionStart() { Deliver(WM_EXTRACTION_START, 0, 0); }

void ExtractionNotifier::ExtractionEnd() { Deliver(WM_EXTRACTION_END, 0, 0); }

void ExtractionNotifier::Status(std::int32_t code, std::int32_t frame) {
  // The code travels as the 32-bit value it is, so that a negative one would arrive intact.
  Deliver(WM_EXTRACTION_STATUS, static_cast<std::uint32_t>(code), frame);
}

void ExtractionNotifier::FileStart(const ExtractionQueueEntry& entry) {
  DeliverEntryCopy(WM_EXTRACTING_FILE_START, entry);
}

void ExtractionNotifier::FileEnd(const ExtractionQueueEntry& entry) { DeliverEntryCopy(WM_EXTRACTING_FILE_END, entry); }

void ExtractionNotifier::Deliver(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (synchronous_) {
    window_.Send(message, wParam, lParam);
  } else if (!window_.Post(message, wParam, lParam)) {
    // Nobody will ever receive the copy, so it is ours to free.
    DiscardExtractionMessage(message, wParam, lParam);
  }
}

void ExtractionNotifier::DeliverEntryCopy(std::uint32_t message, const ExtractionQueueEntry& entry) {
  // The message goes out even without a copy: lParam 0 tells the handler there is none.
  ExtractionQueueEntry* copy = nullptr;
  try {
    copy = new ExtractionQueueEntry(entry);
  } catch (const std::bad_alloc&) {
    copy = nullptr;
  }
  Deliver(message, 0, reinterpret_cast<std::intptr_t>(copy));
}

}  // namespace pelorin
