#include "message_recorder.h"

#include "engine/extraction_messages.h"
#include "platform/sync.h"

namespace pelorin::testing {

MessageRecorder::MessageRecorder()
    : window_([this](std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) { return Handle(message, wParam, lParam); },
              DiscardExtractionMessage) {}

std::intptr_t MessageRecorder::Handle(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  Notification n;
  n.message = message;
  if (message == WM_EXTRACTION_STATUS) {
    n.status = static_cast<std::int32_t>(wParam);
    n.frame = static_cast<std::int32_t>(lParam);
  } else if (CarriesEntryCopy(message)) {
    if (auto copy = TakeEntryCopy(lParam)) n.entry = *copy;
  }
  received_.push_back(n);
  if (onMessage) onMessage(received_.back());
  return 0;
}

void MessageRecorder::PumpUntilEnds(std::size_t count) {
  while (EndCount() < count) platform::PumpMessages(platform::kWaitForever);
}

void MessageRecorder::PumpPending() {
  while (platform::PumpMessages(0) > 0) {
  }
}

std::size_t MessageRecorder::EndCount() const {
  std::size_t ends = 0;
  for (const auto& n : received_) ends += n.message == WM_EXTRACTION_END;
  return ends;
}

std::string StatusText(std::int32_t code, std::int32_t frame) {
  return std::to_string(code) + "@" + std::to_string(frame);
}

std::vector<std::string> MessageRecorder::Sequence() const {
  std::vector<std::string> texts;
  for (const auto& n : received_) {
    switch (n.message) {
      case WM_EXTRACTION_START:
        texts.push_back("start");
        break;
      case WM_EXTRACTION_END:
        texts.push_back("end");
        break;
      case WM_EXTRACTION_STATUS:
        texts.push_back("status " + StatusText(n.status, n.frame));
        break;
      case WM_EXTRACTING_FILE_START:
        texts.push_back(n.entry ? "file+ " + n.entry->FileName + " " + std::to_string(n.entry->StartFrame) + " " +
                                      std::to_string(n.entry->EndFrame) + " " + std::to_string(n.entry->QueueID)
                                : "file+ (none)");
        break;
      case WM_EXTRACTING_FILE_END:
        texts.push_back(n.entry ? "file- " + n.entry->FileName : "file- (none)");
        break;
      default:
        texts.push_back("message " + std::to_string(n.message));
    }
  }
  return texts;
}

std::vector<std::string> MessageRecorder::Statuses() const {
  std::vector<std::string> texts;
  for (const auto& n : received_) {
    if (n.message == WM_EXTRACTION_STATUS) texts.push_back(StatusText(n.status, n.frame));
  }
  return texts;
}

}  // namespace pelorin::testing
