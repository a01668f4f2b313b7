#include "engine/extraction_messages.h"

namespace pelorin {

bool CarriesEntryCopy(std::uint32_t message) {
  return message == WM_EXTRACTING_FILE_START || message == WM_EXTRACTING_FILE_END;
}

std::unique_ptr<ExtractionQueueEntry> TakeEntryCopy(std::intptr_t lParam) {
  return std::unique_ptr<ExtractionQueueEntry>(reinterpret_cast<ExtractionQueueEntry*>(lParam));
}

void DiscardExtractionMessage(std::uint32_t message, std::uintptr_t /*wParam*/, std::intptr_t lParam) {
  if (CarriesEntryCopy(message)) TakeEntryCopy(lParam);
}

}  // namespace pelorin
